#include "office/PictureSize.h"

#include "protocol/OfficeProtocol.h"

namespace dw::office {

std::int64_t pixelsAt96Dpi(std::int64_t hundredthsOfMm) {
    // 2540 hundredths of a millimetre to the inch.
    return (2 * hundredthsOfMm * 96 / 2540 + 1) / 2;
}

std::int64_t hundredthsOfMmFromTwips(std::int64_t twips) {
    // 1440 twips and 2540 hundredths of a millimetre to the inch. LibreOfficeKit gives a
    // page's size as the whole twips below it plus one (7.4: 15.2 cm is 8617.3 twips and
    // comes as 8618), so the page is the least whole 1/100 mm above twips - 1.
    return ((twips - 1) * 2540 + 1439) / 1440;
}

SlideExtent requestedPictureSize(SlideExtent proportions, SlideExtent defaultSize,
                                 std::int64_t width, std::int64_t height) {
    if (width > 0 && height > 0)
        return {width, height};
    if (width > 0 && proportions.width > 0)
        return {width, proportionalSide(width, proportions.height, proportions.width)};
    if (height > 0 && proportions.height > 0)
        return {proportionalSide(height, proportions.width, proportions.height), height};
    return defaultSize;
}

std::optional<std::string> pictureSizeProblem(std::int64_t slide, SlideExtent size) {
    if (size.width >= 1 && size.height >= 1 && size.width <= kMaxImageSide &&
        size.height <= kMaxImageSide && size.width * size.height <= kMaxImagePixels) {
        return std::nullopt;
    }
    return "The picture of slide " + std::to_string(slide) + " would be " +
           std::to_string(size.width) + " x " + std::to_string(size.height) +
           " pixels, more than the presentation application can hand over (at most " +
           std::to_string(kMaxImageSide) + " pixels a side and " + std::to_string(kMaxImagePixels) +
           " pixels in all).";
}

}  // namespace dw::office
