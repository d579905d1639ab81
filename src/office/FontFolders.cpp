#include "office/FontFolders.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace dw::office {

std::vector<std::string> fontFolderArguments(int argc, char** argv) {
    std::vector<std::string> folders;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--fonts") == 0)
            folders.emplace_back(argv[++i]);
    }
    return folders;
}

void linkFontFolders(const std::vector<std::string>& folders, const std::string& profileFolder) {
    const std::filesystem::path into = std::filesystem::path(profileFolder) / "user" / "fonts";
    std::error_code ignored;
    std::filesystem::create_directories(into, ignored);
    int n = 0;
    for (const std::string& folder : folders) {
        // A folder that cannot be linked is left out: the client checked it, and the report
        // of the fonts that drew each deck tells what it missed.
        std::filesystem::create_directory_symlink(
            folder, into / ("dapplewick-" + std::to_string(++n)), ignored);
    }
}

}  // namespace dw::office
