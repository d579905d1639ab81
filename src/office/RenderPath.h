#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/OfficeBackend.h"

namespace dw::office {

// A deck that did not open for a reason of its own, which the helper tells in its words
// (LibreOfficeBackend): another way of opening it would not do better.
class OpenRefusal : public BackendFailure {
  public:
    enum class Reason {
        Password,         // it asked for a password (none is ever given)
        NotPresentation,  // it opened as another kind of document
        Unreadable,       // LibreOffice could not read it; what() is its error, maybe empty
    };
    OpenRefusal(Reason reason, const std::string& detail)
        : BackendFailure(detail), reason_(reason) {}
    Reason reason() const { return reason_; }

  private:
    Reason reason_;
};

// How LibreOffice's helper opens a deck and reaches its slides. Failures throw BackendFailure;
// nothing else leaves these functions.
class RenderPath {
  public:
    virtual ~RenderPath() = default;
    // "fast" or "fallback", as the helper reports it.
    virtual std::string name() const = 0;
    // Opens the presentation at url (the document open before is closed first). Throws
    // OpenRefusal for the deck's own reasons, BackendFailure when only this path cannot serve
    // it.
    virtual void open(const std::string& url) = 0;
    virtual void close() = 0;
    // LibreOffice's slides of the open deck (a deck without slides gets one of its own).
    virtual std::int64_t slideCount() = 0;
    // The page's width and height in 1/100 mm.
    virtual SlideExtent pageSize(std::int64_t slide) = 0;
    virtual RenderedSlide render(std::int64_t slide, SlideExtent pixels) = 0;
    virtual std::vector<std::int64_t> hiddenSlides(std::int64_t count) = 0;
};

}  // namespace dw::office
