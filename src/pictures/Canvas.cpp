/*
 * Makes the background-filled canvas and copies pictures into it a whole row at a time, with no
 * clipping or format conversion.
 */
#include "pictures/Canvas.h"

#include <cstring>

namespace dw {

QImage blankCanvas(int width, int height) {
    QImage canvas(width, height, QImage::Format_RGB32);
    if (!canvas.isNull()) {
        canvas.fill(kCanvasBackground);
    }
    return canvas;
}

void drawAt(QImage& canvas, const QImage& picture, QPoint origin) {
    // Format_RGB32 takes four bytes a pixel.
    const auto rowBytes = static_cast<size_t>(picture.width()) * 4;
    for (int row = 0; row < picture.height(); ++row) {
        std::memcpy(canvas.scanLine(origin.y() + row) + qsizetype{origin.x()} * 4,
                    picture.constScanLine(row), rowBytes);
    }
}

}  // namespace dw
