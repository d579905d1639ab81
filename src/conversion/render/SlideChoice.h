#pragma once

#include <vector>

#include <QSize>
#include <QtGlobal>

namespace dw {

// Which slides of a presentation a conversion wants, decided before the presentation is open:
// every slide, or one slide by number. Stitched pictures also need every slide's size before
// anything is rendered, so that a picture too large to write costs no rendering at all.
struct SlideChoice {
    enum class Kind { Every, One };

    Kind kind = Kind::Every;
    qint16 slide = 0;       // for Kind::One
    bool stitched = false;  // Kind::Every only: measure first, stitched in this direction
    bool topToBottom = true;

    static SlideChoice every() { return {}; }
    static SlideChoice stitch(bool topToBottom) { return {Kind::Every, 0, true, topToBottom}; }
    static SlideChoice one(qint16 slide) { return {Kind::One, slide, false, true}; }

    // The slide numbers to render, in order, for a presentation of count slides with these
    // sizes (sizes are read for stitched choices only). Empty when nothing is to be rendered.
    std::vector<qint32> slidesOf(qint32 count, const std::vector<QSize>& sizes) const;

    bool operator==(const SlideChoice&) const = default;
};

}  // namespace dw
