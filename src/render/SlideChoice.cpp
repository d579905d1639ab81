/*
 * Turns a slide choice into the slide numbers to render and the size of each picture. chosenOf
 * picks numbers from the slide count, and toRender drops them all when a stitched picture could
 * not be written. sizeToAsk and pictureSize derive sizes from the slide's default export size,
 * taken at 96 dots per inch.
 */
#include "render/SlideChoice.h"

#include <algorithm>

#include "pictures/StitchedSize.h"
#include "protocol/OfficeProtocol.h"

namespace dw {

namespace {

// a * b / c, rounded the way the helper rounds, at least 1.
int scaled(qint64 a, qint64 b, qint64 c) {
    // A non-positive divisor yields 1 instead of dividing, as with a default width of 0.
    return c <= 0 ? 1 : static_cast<int>(office::proportionalSide(a, b, c));
}

}  // namespace

std::vector<qint32> SlideChoice::chosenOf(qint32 count, const std::vector<qint32>& hidden) const {
    const auto keep = [&](qint32 n) {
        // hidden and listed are searched with binary_search, so both must be ascending.
        return !(skipHidden && std::binary_search(hidden.begin(), hidden.end(), n));
    };
    std::vector<qint32> slides;
    if (kind == Kind::One) {
        // A number outside 1..count, or a hidden slide that is skipped, yields an empty list.
        if (slide >= 1 && slide <= count && keep(slide)) {
            slides.push_back(slide);
        }
        return slides;
    }
    for (qint32 n = 1; n <= count; ++n) {
        const bool isListed = listed.empty() || std::binary_search(listed.begin(), listed.end(), n);
        if (isListed && keep(n)) {
            slides.push_back(n);
        }
    }
    return slides;
}

std::vector<qint32> SlideChoice::toRender(const std::vector<qint32>& chosen,
                                          const std::vector<QSize>& sizes) const {
    if (!stitched) {
        return chosen;
    }
    std::vector<QSize> chosenSizes;
    for (const qint32 n : chosen) {
        // Slides with no known size are left out of the check rather than failing it.
        if (n >= 1 && static_cast<std::size_t>(n) <= sizes.size()) {
            chosenSizes.push_back(sizes[static_cast<std::size_t>(n - 1)]);
        }
    }
    return stitchedSizeFits(chosenSizes, topToBottom, maxSide) ? chosen : std::vector<qint32>();
}

QSize SlideChoice::sizeToAsk(QSize defaultSize) const {
    // dpi counts only when neither side is given and the default width is known: a 960-wide
    // default at 192 dpi asks for 1920 wide, with height 0 to follow the proportions.
    if (dpi > 0 && size.width() <= 0 && size.height() <= 0 && defaultSize.width() > 0) {
        return {scaled(defaultSize.width(), dpi, 96), 0};
    }
    return size;
}

QSize SlideChoice::pictureSize(QSize defaultSize) const {
    const QSize asked = sizeToAsk(defaultSize);
    if (asked.width() > 0 && asked.height() > 0) {
        return asked;
    }
    if (asked.width() > 0) {
        // With one side given, the other follows the default's proportions: 1920 wide against a
        // 960x540 default gives 1920x1080.
        return {asked.width(), scaled(asked.width(), defaultSize.height(), defaultSize.width())};
    }
    if (asked.height() > 0) {
        return {scaled(asked.height(), defaultSize.width(), defaultSize.height()), asked.height()};
    }
    return defaultSize;
}

}  // namespace dw
