#pragma once

// A rendered slide's B, G, R rows as the benchmarks read them: where LibreOffice drew them, and
// as a picture turned top-down (the helper's client gets its rows top-down on the socket).

#include <QImage>

#include "office/OfficeBackend.h"

namespace dw::bench {

// The row at the lowest address: the last one when the bitmap is stored bottom-up.
inline const char* lowestRow(const office::RenderedSlide& slide) {
    return slide.rowStep < 0
               ? slide.firstRow + static_cast<std::ptrdiff_t>(slide.rowCount - 1) * slide.rowStep
               : slide.firstRow;
}

// A picture of its own, top row first.
inline QImage bgrRowsImage(const office::RenderedSlide& slide) {
    const QImage rows(reinterpret_cast<const uchar*>(lowestRow(slide)),
                      static_cast<int>(slide.width), static_cast<int>(slide.height),
                      static_cast<qsizetype>(slide.rowBytes), QImage::Format_BGR888);
    return slide.rowStep < 0 ? rows.mirrored(false, true) : rows.copy();
}

}  // namespace dw::bench
