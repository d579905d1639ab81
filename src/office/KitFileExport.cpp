#include "office/KitFileExport.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>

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

constexpr const char* kLoadOptions =
    "Language=en-US,Batch=true,MacroSecurityLevel=3,EnableMacrosExecution=false";

// Set by the password callback during a load; one document loads at a time.
LibreOfficeKit* gKit = nullptr;
bool gPasswordAsked = false;

void onKitCallback(int type, const char* payload, void*) {
    if (type == LOK_CALLBACK_DOCUMENT_PASSWORD ||
        type == LOK_CALLBACK_DOCUMENT_PASSWORD_TO_MODIFY) {
        gPasswordAsked = true;
        // No password: the load fails now instead of waiting.
        if (gKit && payload)
            gKit->pClass->setDocumentPassword(gKit, payload, nullptr);
    }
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
    : kit_(kit), scratch_(std::move(scratchFolder)) {
    gKit = kit_;
    kit_->pClass->registerCallback(kit_, onKitCallback, nullptr);
    kit_->pClass->setOptionalFeatures(kit_, LOK_FEATURE_DOCUMENT_PASSWORD);
}

KitFileExport::~KitFileExport() {
    close();
}

void KitFileExport::primeOffice(const std::string& missingUrl) {
    gPasswordAsked = false;
    if (LibreOfficeKitDocument* document =
            kit_->pClass->documentLoadWithOptions(kit_, missingUrl.c_str(), kLoadOptions)) {
        document->pClass->destroy(document);
    }
}

// LibreOfficeKit's load takes no base: links are taken from the helper's copy.
void KitFileExport::open(const std::string& url, const std::string&) {
    close();
    gPasswordAsked = false;
    LibreOfficeKitDocument* document =
        kit_->pClass->documentLoadWithOptions(kit_, url.c_str(), kLoadOptions);
    if (!document) {
        if (gPasswordAsked)
            throw OpenRefusal(OpenRefusal::Reason::Password, {});
        throw OpenRefusal(OpenRefusal::Reason::Unreadable, kitError(kit_));
    }
    if (document->pClass->getDocumentType(document) != LOK_DOCTYPE_PRESENTATION) {
        document->pClass->destroy(document);
        throw OpenRefusal(OpenRefusal::Reason::NotPresentation, {});
    }
    document_ = document;
}

void KitFileExport::close() {
    if (!document_)
        return;
    document_->pClass->destroy(document_);
    document_ = nullptr;
}

std::int64_t KitFileExport::slideCount() {
    return document_->pClass->getParts(document_);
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
        throw BackendFailure("LibreOffice could not export slide " + std::to_string(slide) + ".",
                             FailureKind::Other, kitError(kit_));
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
