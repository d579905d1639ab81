#pragma once

#include "office/RenderPath.h"

struct _LibreOfficeKit;

namespace dw::office {

// The fallback: LibreOfficeKit's own file export of the current slide (the code that
// "soffice --convert-to png" runs), written as a PNG into the profile and handed over as it
// is. Needs nothing beyond LibreOfficeKit's stable interface, which cannot tell hidden slides
// (hiddenSlides() fails with a description that says so) and gives page sizes in twips only.
class KitFileExport : public RenderPath {
  public:
    KitFileExport(_LibreOfficeKit* kit, std::string scratchFolder);

    std::string name() const override { return "fallback"; }
    void attach(_LibreOfficeKitDocument* document, const std::string& url) override;
    void detach() override { document_ = nullptr; }
    SlideExtent pageSize(std::int64_t slide) override;
    RenderedSlide render(std::int64_t slide, SlideExtent pixels) override;
    std::vector<std::int64_t> hiddenSlides(std::int64_t count) override;

  private:
    _LibreOfficeKit* kit_;
    _LibreOfficeKitDocument* document_ = nullptr;
    std::string scratch_;
};

}  // namespace dw::office
