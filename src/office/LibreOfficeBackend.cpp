#include "office/LibreOfficeBackend.h"

#include "office/FileUrl.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace dw::office {
namespace {

constexpr const char* kLoadOptions =
    "Language=en-US,Batch=true,MacroSecurityLevel=3,EnableMacrosExecution=false";

// Settings written into the fresh profile before LibreOffice starts: macros never run,
// pictures linked from the network are not fetched, links in embedded spreadsheets and text
// are never updated, nothing is checked online.
constexpr const char* kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseOpenCL" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

// Set by the password callback during a load; one document loads at a time.
LibreOfficeKit* gKit = nullptr;
bool gPasswordAsked = false;

void onKitCallback(int type, const char* payload, void*) {
    if (type == LOK_CALLBACK_DOCUMENT_PASSWORD ||
        type == LOK_CALLBACK_DOCUMENT_PASSWORD_TO_MODIFY) {
        gPasswordAsked = true;
        // No password: the load fails now instead of waiting.
        if (gKit && payload)
            gKit->pClass->setDocumentPassword(gKit, payload, nullptr);
    }
}

std::string kitError(LibreOfficeKit* kit) {
    char* text = kit->pClass->getError(kit);
    std::string result = text ? text : "";
    if (text)
        kit->pClass->freeError(text);
    return result;
}

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int64_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::int64_t twipsToPixels(long twips) {
    return (static_cast<std::int64_t>(twips) * 96 + 720) / 1440;
}

}  // namespace

bool looksEncrypted(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 8> magic{};
    if (!in.read(magic.data(), magic.size()))
        return false;
    static constexpr std::array<unsigned char, 8> kOle{0xD0, 0xCF, 0x11, 0xE0,
                                                       0xA1, 0xB1, 0x1A, 0xE1};
    if (!std::equal(kOle.begin(), kOle.end(), magic.begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
        return false;
    }
    const std::string bytes = readFile(path);
    // "EncryptedPackage" as a UTF-16 directory name.
    std::string wide;
    for (char c : std::string_view("EncryptedPackage")) {
        wide += c;
        wide += '\0';
    }
    if (bytes.find(wide) != std::string::npos)
        return true;
    // CurrentUserAtom: record type 0x0FF6, size 0x14, then the token 0xF3D1C4DF of an
    // encrypted document.
    static const std::string kHead("\x00\x00\xF6\x0F", 4);
    static const std::string kToken("\x14\x00\x00\x00\xDF\xC4\xD1\xF3", 8);
    for (std::size_t at = bytes.find(kHead); at != std::string::npos;
         at = bytes.find(kHead, at + 1)) {
        if (bytes.compare(at + 8, kToken.size(), kToken) == 0)
            return true;
    }
    return false;
}

bool packageHasNoSlides(const std::string& path) {
    // Zip entry names are stored uncompressed in the local headers and the central directory.
    const std::string bytes = readFile(path);
    return bytes.compare(0, 4, "PK\x03\x04") == 0 &&
           bytes.find("ppt/presentation.xml") != std::string::npos &&
           bytes.find("ppt/slides/slide") == std::string::npos;
}

std::string LibreOfficeBackend::findProgramFolder() {
    const char* given = std::getenv("DW_LIBREOFFICE_PROGRAM");
    if (given && *given)
        return given;
    return "/usr/lib/libreoffice/program";
}

LibreOfficeBackend::LibreOfficeBackend(const std::string& programFolder,
                                       const std::string& profileFolder) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(programFolder, ignored)) {
        throw BackendFailure("LibreOffice was not found in \"" + programFolder + "\".");
    }
    std::filesystem::create_directories(profileFolder + "/user", ignored);
    std::ofstream(profileFolder + "/user/registrymodifications.xcu") << kProfileSettings;
    scratch_ = profileFolder + "/slides";
    std::filesystem::create_directories(scratch_, ignored);
    // LibreOffice makes temporary folders of its own (lu*.tmp) and removes them only in the
    // shutdown the helper skips: keep them inside the profile, which goes when the helper ends.
    const std::string temp = profileFolder + "/tmp";
    std::filesystem::create_directories(temp, ignored);
    setenv("TMPDIR", temp.c_str(), 1);

    kit_ = lok_init_2(programFolder.c_str(), fileUrl(profileFolder).c_str());
    if (!kit_)
        throw BackendFailure("LibreOffice could not be started from \"" + programFolder + "\".");
    gKit = kit_;
    kit_->pClass->registerCallback(kit_, onKitCallback, nullptr);
    kit_->pClass->setOptionalFeatures(kit_, LOK_FEATURE_DOCUMENT_PASSWORD);
}

LibreOfficeBackend::~LibreOfficeBackend() {
    // LibreOffice's own shutdown is slow and not needed for a throw-away profile; the helper
    // ends with _exit after this.
    close();
}

void LibreOfficeBackend::open(const std::string& path) {
    close();
    const std::string name = baseName(path);
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw BackendFailure("The file \"" + path + "\" could not be found.");
    }
    if (access(path.c_str(), R_OK) != 0) {
        throw BackendFailure("The file \"" + path + "\" could not be read.");
    }

    gPasswordAsked = false;
    LibreOfficeKitDocument* document =
        kit_->pClass->documentLoadWithOptions(kit_, fileUrl(path).c_str(), kLoadOptions);
    if (!document) {
        const std::string error = kitError(kit_);
        if (gPasswordAsked || looksEncrypted(path)) {
            throw BackendFailure("The presentation \"" + name + "\" is protected by a password.");
        }
        throw BackendFailure("LibreOffice could not open \"" + name +
                             "\"; the file may be damaged or in a format it does not read" +
                             (error.empty() ? std::string(".") : " (" + error + ")."));
    }
    const int type = document->pClass->getDocumentType(document);
    if (type != LOK_DOCTYPE_PRESENTATION) {
        document->pClass->destroy(document);
        throw BackendFailure("The file \"" + name + "\" is not a presentation.");
    }
    document_ = document;
    noSlides_ = document->pClass->getParts(document) == 1 && packageHasNoSlides(path);
}

std::int64_t LibreOfficeBackend::count() {
    return noSlides_ ? 0 : document_->pClass->getParts(document_);
}

SlideExtent LibreOfficeBackend::extent(std::int64_t slide) {
    document_->pClass->setPart(document_, static_cast<int>(slide - 1));
    long width = 0;
    long height = 0;
    document_->pClass->getDocumentSize(document_, &width, &height);
    return {twipsToPixels(width), twipsToPixels(height)};
}

// The PNG only carries the pixels to the client, which decodes it at once: the fastest zlib
// level saves about a tenth of the export's time for a slightly larger transfer.
constexpr char kPngOptions[] = R"({"Compression":{"type":"long","value":"1"}})";

RenderedSlide LibreOfficeBackend::render(std::int64_t slide) {
    document_->pClass->setPart(document_, static_cast<int>(slide - 1));
    const std::string file = scratch_ + "/slide.png";
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!document_->pClass->saveAs(document_, fileUrl(file).c_str(), "png", kPngOptions)) {
        const std::string error = kitError(kit_);
        throw BackendFailure("LibreOffice could not export slide " + std::to_string(slide) +
                             (error.empty() ? std::string(".") : " (" + error + ")."));
    }
    RenderedSlide result;
    result.format = ImageFormat::Png;
    result.bytes = readFile(file);
    std::filesystem::remove(file, ignored);
    // Width and height from the PNG header (IHDR follows the 8-byte signature).
    if (result.bytes.size() < 24 || result.bytes.compare(1, 3, "PNG") != 0) {
        throw BackendFailure("LibreOffice wrote no picture for slide " + std::to_string(slide) +
                             ".");
    }
    result.width = bigEndian32(result.bytes, 16);
    result.height = bigEndian32(result.bytes, 20);
    if (result.width < 1 || result.height < 1 || result.width > kMaxImageSide ||
        result.height > kMaxImageSide) {
        throw BackendFailure("The picture of slide " + std::to_string(slide) +
                             " has a size that cannot be used.");
    }
    return result;
}

void LibreOfficeBackend::close() {
    if (!document_)
        return;
    document_->pClass->destroy(document_);
    document_ = nullptr;
}

}  // namespace dw::office
