// dapplewick-office: the presentation application as a helper process. Serves the protocol of
// OfficeProtocol.h on standard input and output with LibreOffice behind it.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "office/FontFolders.h"
#include "office/HelperChannel.h"
#include "office/HelperJail.h"
#include "office/LibreOfficeBackend.h"
#include "office/ScratchSpace.h"
#include "office/ServeProtocol.h"

namespace {

// Every slide's pixels are a few megabytes, allocated and freed once a slide. glibc would map
// and unmap each such block and give the top of the heap back after it, so every slide paid
// for fresh pages again; keeping them in the heap saves a good part of a slide's time for a
// few tens of megabytes more held. DW_OFFICE_MALLOC_TUNING=0 leaves glibc's defaults (for
// measuring the difference).
void keepPictureMemory() {
    const char* tuning = std::getenv("DW_OFFICE_MALLOC_TUNING");
    if (tuning && std::strcmp(tuning, "0") == 0)
        return;
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest glibc takes
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
}

// LibreOffice's installation: its program folder and what lies beside it (share, presets).
std::string installationFolder(const std::string& programFolder) {
    std::filesystem::path program = std::filesystem::path(programFolder).lexically_normal();
    if (program.filename().empty())
        program = program.parent_path();
    return program.parent_path().string();
}

void printFacts(const dw::office::HelperIntroduction::Facts& facts) {
    for (const auto& [key, value] : facts)
        std::fprintf(stderr, "dapplewick-office: %s: %s\n", key.c_str(), value.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace dw::office;
    keepPictureMemory();
    endWithParent();
    // Before any thread starts: the namespace and the file rules hold only for the threads
    // started after them, and LibreOffice starts its own.
    HelperJail jail;
    jail.forbidNewPrivileges();
    jail.cutOffNetwork();
    const ProtocolChannel channel = takeProtocolChannel();
    ProfileFolder profile(profileArgument(argc, argv));
    const std::string program = LibreOfficeBackend::findProgramFolder();
    // The helper's own folder holds its fast path module. Debian keeps parts of LibreOffice's
    // installation under /var, linked from it (shared extensions, bundled registrations).
    // The user's font folders are read where they are.
    const std::vector<std::string> fontFolders = fontFolderArguments(argc, argv);
    std::vector<std::string> readable = {installationFolder(program), "/var/lib/libreoffice",
                                         "/var/spool/libreoffice", programFolderOfThisProcess()};
    readable.insert(readable.end(), fontFolders.begin(), fontFolders.end());
    jail.isolateFiles(profile.path(), readable);
    jail.dropCapabilities();
    jail.lockFiles(profile.path(), readable);
    ScratchSpace::watch(profile.path());
    profile.removeOnSignals();
    linkFontFolders(fontFolders, profile.path());

    int status = 0;
    try {
        LibreOfficeBackend backend(program, profile.path());
        // Started: from here on LibreOffice only reads and renders documents.
        jail.filterSystemCalls();
        printFacts(backend.introduction().facts);
        printFacts(jail.facts());
        // LibreOffice installs signal handlers of its own; ours must win for the folder to go,
        // and for a file grown past the scratch space's bound to fail rather than end us.
        profile.removeOnSignals();
        ScratchSpace::catchOversizeSignal();
        const std::string copies = jail.documentCopyFolder(profile.path());
        status = serveProtocol(channel, backend,
                               {jail.facts(), copies, [&] { profile.remove(); },
                                scratchExhaustion(ScratchSpace::limitBytes())});
    } catch (const BackendFailure& failure) {
        writeAll(channel.out, encodeFailure({failure.kind(), failure.what(), failure.detail()}));
        status = 1;
    }
    profile.remove();
    // LibreOffice's shutdown adds nothing for a throw-away profile and can hang; leave now.
    std::fflush(nullptr);
    _exit(status);
}
