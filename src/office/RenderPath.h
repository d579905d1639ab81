#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/OfficeBackend.h"

struct _LibreOfficeKitDocument;

namespace dw::office {

// How LibreOffice's helper reaches the slides of the document LibreOfficeKit has loaded.
// Failures throw BackendFailure; nothing else leaves these functions.
class RenderPath {
  public:
    virtual ~RenderPath() = default;
    // "fast" or "fallback", as the helper reports it.
    virtual std::string name() const = 0;
    // The document has just been loaded from url. Throws when this path cannot serve it.
    virtual void attach(_LibreOfficeKitDocument* document, const std::string& url) = 0;
    // Before the document goes.
    virtual void detach() = 0;
    // The page's width and height in 1/100 mm.
    virtual SlideExtent pageSize(std::int64_t slide) = 0;
    virtual RenderedSlide render(std::int64_t slide, SlideExtent pixels) = 0;
    virtual std::vector<std::int64_t> hiddenSlides(std::int64_t count) = 0;
};

}  // namespace dw::office
