#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

namespace dw {

// The colour of the stitched picture where no slide is drawn.
inline const QColor kCanvasBackground = QColor(255, 255, 255);

// A picture of width x height filled with the background, in the format slides are drawn
// in; null when memory does not allow it.
QImage blankCanvas(int width, int height);

// Copies picture into canvas with its top-left corner at origin; both are Format_RGB32 and
// picture lies wholly inside canvas.
void drawAt(QImage& canvas, const QImage& picture, QPoint origin);

}  // namespace dw
