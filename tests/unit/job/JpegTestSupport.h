#pragma once

#include <QImage>
#include <QString>

namespace dw::test {

// Decodes a JPEG file with TurboJPEG into Format_RGB32; a null image when it cannot.
QImage decodeJpeg(const QString& fileName);

// A slide-like picture: flat background, coloured bars and dark "text" strokes.
QImage makeSlidePicture(int width, int height, QRgb background = qRgb(250, 250, 245));

// Largest difference of any channel between two pictures of the same size (-1 otherwise).
int maxChannelDifference(const QImage& a, const QImage& b);

// Mean absolute difference per channel.
double meanChannelDifference(const QImage& a, const QImage& b);

// Peak signal-to-noise ratio of two Format_RGB32 pictures of one size, in dB; infinite when
// they are the same.
double psnr(const QImage& a, const QImage& b);

}  // namespace dw::test
