#pragma once

#include <vector>

#include <QSize>
#include <QtGlobal>

namespace dw {

// Which slides of a presentation a conversion wants, and at what size, decided before the
// presentation is open: every slide (or those listed), or one slide by number; hidden slides
// kept or left out. Stitched pictures also need every slide's size before anything is
// rendered, so that a picture too large to write costs no rendering at all.
struct SlideChoice {
    enum class Kind { Every, One };

    Kind kind = Kind::Every;
    qint16 slide = 0;       // for Kind::One
    bool stitched = false;  // Kind::Every only: measured first, stitched in this direction
    bool topToBottom = true;
    std::vector<int> listed;  // Kind::Every: only these slides; empty for all
    bool skipHidden = false;  // leave out the slides hidden in a slide show
    QSize size;               // the pictures' size; 0 for a side that follows the slide's
                              // proportions, both 0 for the default size
    int dpi = 0;              // with no size: the slide's size at this many dots per inch
                              // (the default size is at 96)
    int maxSide = 65500;      // stitched: the largest side a picture may have

    static SlideChoice every() { return {}; }
    static SlideChoice stitch(bool topToBottom) {
        SlideChoice choice;
        choice.stitched = true;
        choice.topToBottom = topToBottom;
        return choice;
    }
    static SlideChoice one(qint16 slide) {
        SlideChoice choice;
        choice.kind = Kind::One;
        choice.slide = slide;
        return choice;
    }

    // The slide numbers chosen, in order, of a presentation of count slides with these hidden
    // slides (read only when they are to be left out).
    std::vector<qint32> chosenOf(qint32 count, const std::vector<qint32>& hidden) const;

    // Of the chosen slides, those to render: all of them, or none for a stitched picture that
    // could never be written (sizes: every slide's picture size, read for stitched choices).
    std::vector<qint32> toRender(const std::vector<qint32>& chosen,
                                 const std::vector<QSize>& sizes) const;

    // The size a slide's picture gets, from its size at the default export size.
    QSize pictureSize(QSize defaultSize) const;

    // The size to ask the application for, from the slide's default export size: size, or
    // with dpi the width at that resolution (the height follows the slide's proportions).
    QSize sizeToAsk(QSize defaultSize) const;

    bool operator==(const SlideChoice&) const = default;
};

}  // namespace dw
