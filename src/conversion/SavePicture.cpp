/*
 * Sends a save to the PNG or the JPEG writer by PictureFormat. Any value other than Png counts as
 * JPEG, both here and for the extension and the side limit.
 */
#include "conversion/SavePicture.h"

#include "conversion/SaveAsJPG.h"
#include "conversion/SaveAsPNG.h"

namespace dw {

QString pictureExtension(PictureFormat format) {
    return format == PictureFormat::Png ? QStringLiteral("png") : QStringLiteral("jpg");
}

int maxPictureSide(PictureFormat format) {
    return format == PictureFormat::Png ? kMaxPngSide : kMaxJpegSide;
}

void savePicture(const QImage& picture, const QString& fileName, PictureFormat format,
                 quint8 quality, QByteArrayView mark) {
    if (format == PictureFormat::Png) {
        savePictureAsPNG(picture, fileName, mark);
    } else {
        // quality matters only to the JPEG writer.
        savePictureAsJPG(picture, fileName, quality, mark);
    }
}

}  // namespace dw
