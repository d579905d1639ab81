#pragma once

#include <memory>
#include <string>

#include "office/FontTracker.h"
#include "office/KitFileExport.h"
#include "office/OfficeBackend.h"
#include "office/RenderPath.h"

struct _LibreOfficeKit;

namespace dw::office {

// LibreOffice through LibreOfficeKit, loaded once per helper with a private profile.
//
// Documents open with macros off, links not updated, remote pictures blocked and file locking
// off (profile and load options: no lock file ever appears beside a deck), and a protected
// document is refused at once: it never waits for a password.
//
// Slides are rendered by LibreOffice's graphic export, at the slide's size at 96 dots per inch
// computed from the page's size in 1/100 mm unless the client asks for another, without the
// page outline or the empty-placeholder prompts that the tiled renderer draws for editing. The
// fast path loads the deck itself through UNO and renders in memory (InMemoryExport); the
// fallback (KitFileExport) loads it through LibreOfficeKit and exports the current slide to a
// PNG file. The fallback serves when the fast path cannot be set up, for a deck the fast path
// cannot serve, or when DW_OFFICE_RENDER_PATH=fallback asks for it.
//
// Either way, from the moment a deck is open until it is closed, LibreOffice's font-mapping
// record tracks which fonts drew its text (FontTracker): what drawing its slides laid out,
// never the fonts a theme or a master only names.
class LibreOfficeBackend : public OfficeBackend {
  public:
    // Throws BackendFailure when LibreOffice cannot be loaded.
    LibreOfficeBackend(const std::string& programFolder, const std::string& profileFolder);
    ~LibreOfficeBackend() override;

    HelperIntroduction introduction() const override;
    void open(const std::string& path, const std::string& original) override;
    bool isOpen() const override { return path_ != nullptr; }
    std::int64_t count() override;
    SlideExtent extent(std::int64_t slide) override;
    SlideExtent proportions(std::int64_t slide) override;
    RenderedSlide render(std::int64_t slide, SlideExtent size) override;
    std::vector<std::int64_t> hiddenSlides() override;
    void close() override;
    std::optional<std::vector<FontMapping>> fontUse() override;
    std::optional<std::vector<FontMapping>> probeFonts(
        const std::vector<std::string>& families) override;

    // The program folder: DW_LIBREOFFICE_PROGRAM, else Debian's.
    static std::string findProgramFolder();

  private:
    // Opens the deck on the fast path when it can serve it, else on the fallback; the path
    // that has it open.
    RenderPath& openOnAPath(const std::string& url, const std::string& baseUrl);
    void startFontRecord();
    void stopFontRecord();

    _LibreOfficeKit* kit_ = nullptr;
    std::unique_ptr<RenderPath> fast_;           // none when it cannot be set up
    std::unique_ptr<KitFileExport> fileExport_;  // always there
    RenderPath* path_ = nullptr;                 // the one serving the open document
    std::string fallbackReason_;                 // why the fast path is not used, when it is not
    bool noSlides_ = false;
    std::unique_ptr<FontTracker> fonts_;  // none where LibreOffice keeps no record
    std::string fontsWhyNot_;
    bool recording_ = false;          // the open deck's fonts are being tracked
    std::vector<FontMapping> drawn_;  // the open deck's, taken from the record so far
};

}  // namespace dw::office
