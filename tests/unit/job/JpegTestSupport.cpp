/*
 * Image helpers for the tests. decodeJpeg reads a JPEG file with libjpeg-turbo into a QImage, and
 * makeSlidePicture draws a synthetic slide with a title band, a block and ruled lines. Three
 * functions compare two images over red, green and blue only, ignoring alpha: the largest single
 * channel difference, the mean one, and the PSNR.
 */
#include "JpegTestSupport.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <QFile>
#include <QPainter>

namespace dw::test {

QImage decodeJpeg(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // The unique_ptr passes the handle to tjDestroy on every return path.
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    // The header is read first so the QImage can be sized before decompressing; a file that cannot
    // be opened or parsed yields a null QImage.
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsamp, &colorspace) !=
        0) {
        return {};
    }
    QImage image(width, height, QImage::Format_RGB32);
    // TJPF_BGRX matches Format_RGB32's byte order on little-endian machines. bytesPerLine is
    // passed as the pitch because Qt rows may be padded.
    if (tjDecompress2(handle.get(), data, size, image.bits(), width,
                      static_cast<int>(image.bytesPerLine()), height, TJPF_BGRX, 0) != 0) {
        return {};
    }
    return image;
}

QImage makeSlidePicture(int width, int height, QRgb background) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.fillRect(0, 0, width, height / 8, QColor(31, 73, 125));
    p.fillRect(width / 10, height / 3, width / 3, height / 4, QColor(192, 80, 77));
    p.setPen(QPen(QColor(20, 20, 20), 3));
    // The lines run every 24 pixels from mid-height and stop 10 pixels short of the bottom. At
    // 96x54 that is y = 27 only, since 51 is not below 44.
    for (int y = height / 2; y < height - 10; y += 24) {
        p.drawLine(width / 2, y, width - width / 10, y);
    }
    return image;
}

int maxChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        // -1 marks a size mismatch, since no real difference is negative.
        return -1;
    }
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

double meanChannelDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    // The sum is averaged over 3 channels per pixel; for example, a 2x2 image with a total of 12
    // gives 12 / 12 = 1.
    return sum / (3.0 * a.width() * a.height());
}

double psnr(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const double dr = qRed(p[x]) - qRed(q[x]);
            const double dg = qGreen(p[x]) - qGreen(q[x]);
            const double db = qBlue(p[x]) - qBlue(q[x]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * a.width() * a.height());
    // Identical images give infinity. An mse of 1 gives 10 * log10(65025), about 48.1 dB.
    return mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace dw::test
