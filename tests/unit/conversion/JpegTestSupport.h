#pragma once

#include <QImage>
#include <QString>

namespace dw::test {

// Decodes a JPEG file with TurboJPEG into Format_RGB32; a null image when it cannot.
QImage DecodeJpeg(const QString& fileName);

// A slide-like picture: flat background, coloured bars and dark "text" strokes.
QImage MakeSlidePicture(int width, int height, QRgb background = qRgb(250, 250, 245));

// Largest difference of any channel between two pictures of the same size (-1 otherwise).
int MaxChannelDifference(const QImage& a, const QImage& b);

// Mean absolute difference per channel.
double MeanChannelDifference(const QImage& a, const QImage& b);

}  // namespace dw::test
