#pragma once

#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "office/OfficeBackend.h"

namespace dw::office {

// Renders one draw page in memory with LibreOffice's graphic exporter
// (com.sun.star.drawing.GraphicExportFilter): the exporter hands its picture to a graphic
// renderer of ours instead of encoding it, and the picture's bitmap becomes raw pixels. No
// file, no encoder, and the document's views are not touched, so a page's picture does not
// depend on what was rendered before it. UNO exceptions pass through to the caller.
class DrawPageRenderer {
  public:
    explicit DrawPageRenderer(css::uno::Reference<css::uno::XComponentContext> context);

    // The page at exactly this pixel size: the rows of LibreOffice's bitmap as they are when
    // they are B, G, R (as LibreOffice draws them), else B, G, R, A.
    RenderedSlide render(const css::uno::Reference<css::drawing::XDrawPage>& page,
                         SlideExtent pixels) const;

  private:
    css::uno::Reference<css::uno::XComponentContext> context_;
};

}  // namespace dw::office
