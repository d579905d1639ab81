#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "protocol/FontUseList.h"
#include "protocol/OfficeProtocol.h"
#include "report/FailureKind.h"

namespace dw::office {

// A request the backend could not do; what() is the description the user sees, kind what
// kind of trouble it is, detail what a library said about it (for logs, not for the user).
class BackendFailure : public std::runtime_error {
  public:
    explicit BackendFailure(const std::string& description, FailureKind kind = FailureKind::Other,
                            std::string detail = {})
        : std::runtime_error(description), kind_(kind), detail_(std::move(detail)) {}

    FailureKind kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return detail_; }

  private:
    FailureKind kind_;
    std::string detail_;
};

// A rendered slide's payload: bytes, or (when rowCount > 0) rows left where the renderer
// drew them, sent as they are in the order given: row y of the picture at firstRow +
// y * rowStep (negative for a bitmap stored bottom-up), rowBytes long, kept alive by owner.
struct RenderedSlide {
    std::int64_t width = 0;
    std::int64_t height = 0;
    ImageFormat format = ImageFormat::Bgra;
    std::string bytes;
    const char* firstRow = nullptr;
    std::ptrdiff_t rowStep = 0;
    std::size_t rowBytes = 0;
    std::size_t rowCount = 0;
    std::shared_ptr<const void> owner;

    std::size_t payloadBytes() const { return rowCount > 0 ? rowBytes * rowCount : bytes.size(); }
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
    // Opens the deck at path (the helper's own copy of it); original is the path the client
    // named, which relative links in the deck are taken from.
    virtual void open(const std::string& path, const std::string& original) = 0;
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

    // How the open deck's text was drawn since it was opened: each requested family and the
    // families that drew it (FontUseList.h), as far as its slides were drawn. Nothing when
    // this backend cannot tell (its introduction then says "fonts: not tracked ...").
    virtual std::optional<std::vector<FontMapping>> fontUse() { return std::nullopt; }
    // How text in these families would be drawn, with no deck open; nothing as above.
    virtual std::optional<std::vector<FontMapping>> probeFonts(const std::vector<std::string>&) {
        return std::nullopt;
    }
};

}  // namespace dw::office
