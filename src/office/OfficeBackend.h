#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "conversion/presentation/OfficeProtocol.h"

namespace dw::office {

// A request the backend could not do; what() is the description the user sees.
class BackendFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct RenderedSlide {
    std::int64_t width = 0;
    std::int64_t height = 0;
    ImageFormat format = ImageFormat::Bgra;
    std::string bytes;
};

struct SlideExtent {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const SlideExtent&) const = default;
};

// What a helper does with a document; the protocol loop (serveProtocol) calls it. Slide numbers
// are 1-based and already checked against count(). Failures throw BackendFailure.
class OfficeBackend {
  public:
    virtual ~OfficeBackend() = default;
    // The application's name and the facts READY carries after it.
    virtual HelperIntroduction introduction() const = 0;
    virtual void open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;
    virtual std::int64_t count() = 0;
    // The slide's picture size when the client names none.
    virtual SlideExtent extent(std::int64_t slide) = 0;
    // The slide's width and height in any one unit, as exact as the backend knows them: the
    // proportions a picture follows when the client names only its width or its height.
    virtual SlideExtent proportions(std::int64_t slide) = 0;
    // The slide's picture at exactly this pixel size (already checked against the limits).
    virtual RenderedSlide render(std::int64_t slide, SlideExtent size) = 0;
    // The numbers of the slides hidden in a slide show, ascending.
    virtual std::vector<std::int64_t> hiddenSlides() = 0;
    virtual void close() = 0;
};

}  // namespace dw::office
