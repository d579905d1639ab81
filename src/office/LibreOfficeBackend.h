#pragma once

#include <memory>
#include <string>

#include "office/OfficeBackend.h"

struct _LibreOfficeKit;
struct _LibreOfficeKitDocument;

namespace dw::office {

// LibreOffice through LibreOfficeKit, loaded once per helper with a private profile.
//
// Documents open with macros off, links not updated and remote pictures blocked (profile and
// load options), and with LibreOffice's password feature on so that a protected document asks
// for its password through our callback, which refuses at once. A slide is rendered by
// LibreOffice's own graphic export of the current slide, the same code that
// "soffice --convert-to png" runs, so the pixels and pixel size are LibreOffice's: the slide's
// size at 96 dots per inch, without the page outline or the empty-placeholder prompts that the
// tiled renderer draws for editing.
class LibreOfficeBackend : public OfficeBackend {
  public:
    // Throws BackendFailure when LibreOffice cannot be loaded.
    LibreOfficeBackend(const std::string& programFolder, const std::string& profileFolder);
    ~LibreOfficeBackend() override;

    std::string name() const override { return "LibreOffice"; }
    void open(const std::string& path) override;
    bool isOpen() const override { return document_ != nullptr; }
    std::int64_t count() override;
    SlideExtent extent(std::int64_t slide) override;
    RenderedSlide render(std::int64_t slide) override;
    void close() override;

    // The program folder: DW_LIBREOFFICE_PROGRAM, else Debian's.
    static std::string findProgramFolder();

  private:
    _LibreOfficeKit* kit_ = nullptr;
    _LibreOfficeKitDocument* document_ = nullptr;
    std::string scratch_;  // where slide pictures are written, inside the profile folder
    bool noSlides_ = false;
};

// True for files that carry encryption markers LibreOffice does not report as such: an OLE
// file holding an "EncryptedPackage" stream, or a PowerPoint 97 file whose current-user
// record carries the encrypted-document token.
bool looksEncrypted(const std::string& path);

// True for a PowerPoint 2007+ package that holds no slide part. LibreOffice gives such a deck
// one blank slide of its own; PowerPoint counts none.
bool packageHasNoSlides(const std::string& path);

}  // namespace dw::office
