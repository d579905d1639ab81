#pragma once

#include "office/RenderPath.h"

struct _LibreOfficeKit;
struct _LibreOfficeKitDocument;

namespace dw::office {

// The fallback: decks loaded by LibreOfficeKit, slides through its own file export of the
// current slide (the code that "soffice --convert-to png" runs), written as a PNG into the
// profile and handed over as it is. Needs nothing beyond LibreOfficeKit's stable interface,
// which cannot tell hidden slides (hiddenSlides() fails with a description that says so) and
// gives page sizes in twips only.
//
// Decks load with macros off and with LibreOffice's password feature on, so that a protected
// deck asks for its password through our callback, which refuses at once.
class KitFileExport : public RenderPath {
  public:
    KitFileExport(_LibreOfficeKit* kit, std::string scratchFolder);
    ~KitFileExport() override;

    std::string name() const override { return "fallback"; }
    void open(const std::string& url) override;
    void close() override;
    std::int64_t slideCount() override;
    SlideExtent pageSize(std::int64_t slide) override;
    RenderedSlide render(std::int64_t slide, SlideExtent pixels) override;
    std::vector<std::int64_t> hiddenSlides(std::int64_t count) override;

    // Sets what LibreOfficeKit sets for the whole office when it loads a deck (the language,
    // the macro security level, dialogs cancelled at once), by loading nothing: a path that
    // loads decks without LibreOfficeKit then works in the same office.
    void primeOffice(const std::string& missingUrl);

  private:
    _LibreOfficeKit* kit_;
    _LibreOfficeKitDocument* document_ = nullptr;
    std::string scratch_;
};

}  // namespace dw::office
