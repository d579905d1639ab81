#include "office/LibreOfficeBackend.h"

#include "office/DeckContents.h"
#include "office/DeckFile.h"
#include "office/FastPathModule.h"
#include "office/FileUrl.h"
#include "office/OfficeVersion.h"
#include "office/PictureSize.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace dw::office {
namespace {

// Settings written into the fresh profile before LibreOffice starts: macros never run, and a
// deck's VBA code is not even read in (no picture shows it, and reading it costs time at each
// open of a deck that has some), pictures linked from the network are not fetched, links in
// embedded spreadsheets and text are never updated, nothing is checked online, and no deck is
// locked: a lock file left beside a deck by a helper that was killed would tell the user's own
// LibreOffice that someone else has it open. And the profile has already met this version of
// LibreOffice: at the first start of a new version in a profile LibreOffice runs a graphics
// self-test, which in a fresh profile would be every helper's start (about half a second of CPU);
// versions are compared as major * 10 + minor.
constexpr const char* kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Impress/Filter/Import/VBA"><prop oor:name="Load" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseOpenCL" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentSystemFileLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentOOoLockFile" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>999.9</value></prop></item>
</oor:items>
)";

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::optional<OfficeVersion> version(LibreOfficeKit* kit) {
    if (!LIBREOFFICEKIT_HAS(kit, getVersionInfo))
        return std::nullopt;
    char* info = kit->pClass->getVersionInfo(kit);
    if (!info)
        return std::nullopt;
    const std::optional<OfficeVersion> found = officeVersionFromInfo(info);
    std::free(info);
    return found;
}

}  // namespace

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
        throw BackendFailure("LibreOffice was not found in \"" + programFolder + "\".",
                             FailureKind::Unavailable);
    }
    std::filesystem::create_directories(profileFolder + "/user", ignored);
    std::ofstream(profileFolder + "/user/registrymodifications.xcu") << kProfileSettings;
    const std::string scratch = profileFolder + "/slides";
    std::filesystem::create_directories(scratch, ignored);
    // LibreOffice makes temporary folders of its own (lu*.tmp) and removes them only in the
    // shutdown the helper skips: keep them inside the profile, which goes when the helper ends.
    const std::string temp = profileFolder + "/tmp";
    std::filesystem::create_directories(temp, ignored);
    setenv("TMPDIR", temp.c_str(), 1);

    kit_ = lok_init_2(programFolder.c_str(), fileUrl(profileFolder).c_str());
    if (!kit_)
        throw BackendFailure("LibreOffice could not be started from \"" + programFolder + "\".",
                             FailureKind::Unavailable);
    fileExport_ = std::make_unique<KitFileExport>(kit_, scratch);

    const std::optional<OfficeVersion> officeVersion = version(kit_);
    const char* forced = std::getenv("DW_OFFICE_RENDER_PATH");
    if (forced && std::string(forced) == "fallback") {
        fallbackReason_ = "DW_OFFICE_RENDER_PATH=fallback";
    } else {
        fast_ = loadFastPath(programFolder, officeVersion, fallbackReason_);
        // The fast path loads decks in the office LibreOfficeKit set up for its own loads.
        if (fast_)
            fileExport_->primeOffice(fileUrl(scratch + "/none.odp"));
    }
    // The record is the office's own, whichever path renders. DW_OFFICE_FONT_TRACKING=off goes
    // without, for measuring what it costs.
    const char* tracking = std::getenv("DW_OFFICE_FONT_TRACKING");
    if (tracking && std::string(tracking) == "off") {
        fontsWhyNot_ = "DW_OFFICE_FONT_TRACKING=off";
    } else {
        fonts_ = loadFontTracker(programFolder, officeVersion, fontsWhyNot_);
    }
}

HelperIntroduction LibreOfficeBackend::introduction() const {
    HelperIntroduction introduction{"LibreOffice",
                                    {{"render", fast_ ? fast_->name() : fileExport_->name()}}};
    if (!fallbackReason_.empty())
        introduction.facts.emplace_back("render-fallback-reason", fallbackReason_);
    introduction.facts.emplace_back("fonts",
                                    fonts_ ? "tracked" : "not tracked, because " + fontsWhyNot_);
    return introduction;
}

LibreOfficeBackend::~LibreOfficeBackend() {
    // LibreOffice's own shutdown is slow and not needed for a throw-away profile; the helper
    // ends with _exit after this.
    close();
}

void LibreOfficeBackend::open(const std::string& path, const std::string& original) {
    close();
    const std::string name = baseName(path);
    if (const auto problem = deckFileProblem(path))
        throw BackendFailure(*problem, FailureKind::Unreadable);
    const std::string cannotOpen = "LibreOffice could not open \"" + name +
                                   "\"; the file may be damaged or in a format it does not read.";
    struct stat info {};
    // LibreOffice takes an empty file for a new, empty document of its own.
    if (stat(path.c_str(), &info) == 0 && info.st_size == 0)
        throw BackendFailure(cannotOpen, FailureKind::Unreadable);

    const std::string url = fileUrl(path);
    try {
        // Links relative to the deck are taken from where the user has it (the jail keeps
        // them out of reach all the same), so that what a broken link shows names the user's
        // folder, never the helper's private one.
        path_ = &openOnAPath(url, original.empty() ? std::string() : fileUrl(original));
    } catch (const OpenRefusal& refusal) {
        switch (refusal.reason()) {
            case OpenRefusal::Reason::NotPresentation:
                throw BackendFailure("The file \"" + name + "\" is not a presentation.",
                                     FailureKind::NotAPresentation);
            case OpenRefusal::Reason::Unreadable:
                // LibreOffice's own words say nothing a user can act on: they go to the logs.
                if (!looksEncrypted(path))
                    throw BackendFailure(cannotOpen, FailureKind::Unreadable, refusal.what());
                [[fallthrough]];
            case OpenRefusal::Reason::Password:
                throw BackendFailure(
                    "The presentation \"" + name + "\" is protected by a password.",
                    FailureKind::PasswordProtected);
        }
    }
    noSlides_ = path_->slideCount() == 1 && holdsNoSlides(path);
    // From here on: loading lays out what a master or a theme only names, and LibreOfficeKit
    // (25.2) takes the record for its own use while it loads.
    startFontRecord();
}

RenderPath& LibreOfficeBackend::openOnAPath(const std::string& url, const std::string& baseUrl) {
    if (fast_) {
        try {
            fast_->open(url, baseUrl);
            return *fast_;
        } catch (const OpenRefusal&) {
            throw;
        } catch (const BackendFailure&) {
            // A deck the fast path cannot serve is still served, by the fallback.
        }
    }
    fileExport_->open(url, baseUrl);
    return *fileExport_;
}

std::int64_t LibreOfficeBackend::count() {
    return noSlides_ ? 0 : path_->slideCount();
}

SlideExtent LibreOfficeBackend::proportions(std::int64_t slide) {
    return path_->pageSize(slide);
}

SlideExtent LibreOfficeBackend::extent(std::int64_t slide) {
    const SlideExtent page = path_->pageSize(slide);
    return {pixelsAt96Dpi(page.width), pixelsAt96Dpi(page.height)};
}

RenderedSlide LibreOfficeBackend::render(std::int64_t slide, SlideExtent size) {
    RenderedSlide picture = path_->render(slide, size);
    if (picture.width != size.width || picture.height != size.height) {
        throw BackendFailure("LibreOffice rendered slide " + std::to_string(slide) + " at " +
                             std::to_string(picture.width) + " x " +
                             std::to_string(picture.height) + " pixels instead of " +
                             std::to_string(size.width) + " x " + std::to_string(size.height) +
                             ".");
    }
    return picture;
}

std::vector<std::int64_t> LibreOfficeBackend::hiddenSlides() {
    return path_->hiddenSlides(count());
}

void LibreOfficeBackend::close() {
    if (!path_)
        return;
    stopFontRecord();
    path_->close();
    path_ = nullptr;
}

void LibreOfficeBackend::startFontRecord() {
    drawn_.clear();
    recording_ = false;
    if (!fonts_)
        return;
    try {
        fonts_->start();
        recording_ = true;
    } catch (const BackendFailure&) {
        // This deck goes without a font report; its pictures do not suffer for it.
    }
}

void LibreOfficeBackend::stopFontRecord() {
    if (!recording_)
        return;
    recording_ = false;
    try {
        fonts_->finish();
    } catch (const BackendFailure&) {
        // Nothing was to be read from it any more.
    }
}

std::optional<std::vector<FontMapping>> LibreOfficeBackend::fontUse() {
    if (!recording_)
        return std::nullopt;
    recording_ = false;  // until the record runs again
    addMappings(drawn_, familyMappings(fonts_->finish()));
    fonts_->start();
    recording_ = true;
    return drawn_;
}

std::optional<std::vector<FontMapping>> LibreOfficeBackend::probeFonts(
    const std::vector<std::string>& families) {
    if (!fonts_)
        return std::nullopt;
    if (isOpen())
        throw BackendFailure("Fonts are probed only while no presentation is open.");
    return familyMappings(fonts_->probe(families));
}

}  // namespace dw::office
