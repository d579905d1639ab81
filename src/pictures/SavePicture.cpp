/*
 * Maps a PictureFormat to its file extension and size limits, and routes a save to the JPEG or PNG
 * writer; any format other than Png is treated as JPEG.
 */
#include "pictures/SavePicture.h"

#include "pictures/SaveAsJPG.h"
#include "pictures/SaveAsPNG.h"

namespace dw {

QString pictureExtension(PictureFormat format) {
    return format == PictureFormat::Png ? QStringLiteral("png") : QStringLiteral("jpg");
}

int maxPictureSide(PictureFormat format) {
    return format == PictureFormat::Png ? kMaxPngSide : kMaxJpegSide;
}

bool pictureSizeAllowed(PictureFormat format, qint64 width, qint64 height) {
    const int maxSide = maxPictureSide(format);
    // Sides and their product are qint64, so even 1000000 × 1000000 cannot overflow. A 30000 ×
    // 20000 PNG passes the side test, but its 600,000,000 pixels exceed kMaxPngPixels
    // (536,870,912), so it is refused.
    return width <= maxSide && height <= maxSide &&
           (format != PictureFormat::Png || width * height <= kMaxPngPixels);
}

QString pictureSizeProblem(PictureFormat format, qint64 width, qint64 height) {
    if (pictureSizeAllowed(format, width, height)) {
        return {};
    }
    QString limit = QStringLiteral("at most %1 pixels a side").arg(maxPictureSide(format));
    if (format == PictureFormat::Png) {
        limit += QStringLiteral(" and %1 in all").arg(kMaxPngPixels);
    }
    return QStringLiteral("%1 \u00d7 %2 pixels; a %3 picture has %4")
        .arg(width)
        .arg(height)
        .arg(pictureExtension(format).toUpper(), limit);
}

void savePicture(const QImage& picture, const QString& fileName, PictureFormat format,
                 quint8 quality, QByteArrayView mark) {
    if (format == PictureFormat::Png) {
        savePictureAsPNG(picture, fileName, mark);
    } else {
        savePictureAsJPG(picture, fileName, quality, mark);
    }
}

}  // namespace dw
