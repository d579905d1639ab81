/*
 * Lays slides out on one canvas, top to bottom or left to right, and gives each slide's origin and
 * the canvas size; stitchedSize and stitchedSizeFits only read the size from that layout.
 */
#include "pictures/StitchedSize.h"

#include <algorithm>

namespace dw {

StitchLayout stitchLayout(const std::vector<QSize>& sizes, bool topToBottom) {
    StitchLayout layout;
    layout.origins.reserve(sizes.size());
    StitchedSize& total = layout.size;
    for (const QSize& size : sizes) {
        if (size.isEmpty()) {
            // An empty optional keeps origins index-aligned with sizes; QSize counts as empty when
            // either side is zero or less.
            layout.origins.emplace_back();
            continue;
        }
        // Offsets fit an int wherever the picture may be made at all (its sides are checked
        // before it is).
        if (topToBottom) {
            layout.origins.emplace_back(QPoint(0, static_cast<int>(total.height)));
            total.width = std::max<qint64>(total.width, size.width());
            total.height += size.height();
        } else {
            layout.origins.emplace_back(QPoint(static_cast<int>(total.width), 0));
            total.width += size.width();
            total.height = std::max<qint64>(total.height, size.height());
        }
    }
    if (topToBottom && total.height > 0) {
        // Example: 100 × 50 and 80 × 60 stacked give origins (0,0) and (0,50) and a 100 × 110
        // canvas, plus kBottomStripPixels (4800 / 1440 = 3), for 113. When no slide was placed, no
        // strip is added.
        total.height += kBottomStripPixels;
    }
    return layout;
}

StitchedSize stitchedSize(const std::vector<QSize>& sizes, bool topToBottom) {
    return stitchLayout(sizes, topToBottom).size;
}

bool stitchedSizeFits(const std::vector<QSize>& sizes, bool topToBottom, int maxSide) {
    const StitchedSize total = stitchedSize(sizes, topToBottom);
    // Only the sides are compared here; PNG's total pixel count is not.
    return total.width <= maxSide && total.height <= maxSide;
}

}  // namespace dw
