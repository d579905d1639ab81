#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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
};

// What a helper does with a document; the protocol loop (serveProtocol) calls it. Slide numbers
// are 1-based and already checked against count(). Failures throw BackendFailure.
class OfficeBackend {
  public:
    virtual ~OfficeBackend() = default;
    virtual std::string name() const = 0;
    virtual void open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;
    virtual std::int64_t count() = 0;
    virtual SlideExtent extent(std::int64_t slide) = 0;
    virtual RenderedSlide render(std::int64_t slide) = 0;
    virtual void close() = 0;
};

}  // namespace dw::office
