/*
 * Turns a slide choice into the slide numbers to render: the one slide when it lies in 1..count
 * (slide 7 of 5 gives none), none when a stitched picture of these sizes would not fit, otherwise
 * 1 to count.
 */
#include "conversion/render/SlideChoice.h"

#include "conversion/StitchedSize.h"

namespace dw {

std::vector<qint32> SlideChoice::slidesOf(qint32 count, const std::vector<QSize>& sizes) const {
    std::vector<qint32> slides;
    if (kind == Kind::One) {
        if (slide >= 1 && slide <= count) {
            slides.push_back(slide);
        }
        return slides;
    }
    if (stitched && !stitchedSizeFits(sizes, topToBottom)) {
        return slides;  // the picture could never be written
    }
    for (qint32 n = 1; n <= count; ++n) {
        slides.push_back(n);
    }
    return slides;
}

}  // namespace dw
