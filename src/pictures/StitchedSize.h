#pragma once

#include <optional>
#include <vector>

#include <QPoint>
#include <QSize>

namespace dw {

// Stitching geometry at 96 dots per inch: the 50-twip strip below the last slide.
inline constexpr int kBottomStripPixels = 50 * 96 / 1440;

// The size of the picture that slides of these sizes stitch into, top to bottom (the widest
// sets the width, a strip below the last) or left to right (the tallest sets the height).
// Null sizes take no place. 64-bit, since a thousand slides may overflow an int.
struct StitchedSize {
    qint64 width = 0;
    qint64 height = 0;
};
StitchedSize stitchedSize(const std::vector<QSize>& sizes, bool topToBottom);

// Where each of those pictures is drawn on the stitched picture (none for a null size), and
// that picture's size.
struct StitchLayout {
    std::vector<std::optional<QPoint>> origins;
    StitchedSize size;
    bool empty() const { return size.width == 0 && size.height == 0; }
};
StitchLayout stitchLayout(const std::vector<QSize>& sizes, bool topToBottom);

// Whether such a picture can be written at all: no side longer than maxSide.
bool stitchedSizeFits(const std::vector<QSize>& sizes, bool topToBottom, int maxSide);

}  // namespace dw
