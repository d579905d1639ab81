#include "pictures/StitchedSize.h"

#include <algorithm>

namespace dw {

StitchedSize stitchedSize(const std::vector<QSize>& sizes, bool topToBottom) {
    StitchedSize total;
    for (const QSize& size : sizes) {
        if (size.isEmpty()) {
            continue;
        }
        if (topToBottom) {
            total.width = std::max<qint64>(total.width, size.width());
            total.height += size.height();
        } else {
            total.width += size.width();
            total.height = std::max<qint64>(total.height, size.height());
        }
    }
    if (topToBottom && total.height > 0) {
        total.height += kBottomStripPixels;
    }
    return total;
}

bool stitchedSizeFits(const std::vector<QSize>& sizes, bool topToBottom, int maxSide) {
    const StitchedSize total = stitchedSize(sizes, topToBottom);
    return total.width <= maxSide && total.height <= maxSide;
}

}  // namespace dw
