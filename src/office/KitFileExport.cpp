#include "office/KitFileExport.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>

#include <filesystem>
#include <system_error>

#include "office/DeckFile.h"
#include "office/FileUrl.h"
#include "office/KitError.h"
#include "office/PictureSize.h"

namespace dw::office {
namespace {

std::int64_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The size is always given: without it the export caps a slide at 2048 pixels a side and
// rounds some page sizes otherwise than the slide's size says. The PNG only carries the pixels
// to the client, which decodes it at once: the fastest zlib level saves about a tenth of the
// export's time for a slightly larger transfer.
std::string pngOptions(SlideExtent pixels) {
    return R"({"Compression":{"type":"long","value":"1"},"PixelWidth":{"type":"long","value":")" +
           std::to_string(pixels.width) + R"("},"PixelHeight":{"type":"long","value":")" +
           std::to_string(pixels.height) + R"("}})";
}

}  // namespace

KitFileExport::KitFileExport(LibreOfficeKit* kit, std::string scratchFolder)
    : kit_(kit), scratch_(std::move(scratchFolder)) {}

void KitFileExport::attach(LibreOfficeKitDocument* document, const std::string&) {
    document_ = document;
}

SlideExtent KitFileExport::pageSize(std::int64_t slide) {
    document_->pClass->setPart(document_, static_cast<int>(slide - 1));
    long width = 0;
    long height = 0;
    document_->pClass->getDocumentSize(document_, &width, &height);
    return {hundredthsOfMmFromTwips(width), hundredthsOfMmFromTwips(height)};
}

RenderedSlide KitFileExport::render(std::int64_t slide, SlideExtent pixels) {
    document_->pClass->setPart(document_, static_cast<int>(slide - 1));
    const std::string file = scratch_ + "/slide.png";
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!document_->pClass->saveAs(document_, fileUrl(file).c_str(), "png",
                                   pngOptions(pixels).c_str())) {
        throw BackendFailure("LibreOffice could not export slide " + std::to_string(slide) +
                             kitErrorSuffix(kit_));
    }
    RenderedSlide result;
    result.format = ImageFormat::Png;
    result.bytes = readRegularFile(file).value_or(std::string());
    std::filesystem::remove(file, ignored);
    // Width and height from the PNG header (IHDR follows the 8-byte signature).
    if (result.bytes.size() < 24 || result.bytes.compare(1, 3, "PNG") != 0) {
        throw BackendFailure("LibreOffice wrote no picture for slide " + std::to_string(slide) +
                             ".");
    }
    result.width = bigEndian32(result.bytes, 16);
    result.height = bigEndian32(result.bytes, 20);
    return result;
}

std::vector<std::int64_t> KitFileExport::hiddenSlides(std::int64_t) {
    // LibreOfficeKit's part information calls every slide of LibreOffice 7.4 not visible, so
    // it cannot tell; the draw pages can, through the fast path.
    throw BackendFailure(
        "Which slides are hidden cannot be told: this presentation application renders "
        "through LibreOffice's file export, which does not say.");
}

}  // namespace dw::office
