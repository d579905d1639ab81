#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include "pictures/PictureSaveFailure.h"

namespace dw {

// The largest width or height a PNG picture of ours may have. The format itself allows far
// more, but a stitched picture is made in memory first: this keeps it to a few gigabytes.
inline constexpr int kMaxPngSide = 1000000;
inline constexpr qint64 kMaxPngPixels = qint64{1} << 29;

// Writes picture as a PNG file, losslessly, at a fast compression level (slides are mostly
// flat colour, which compresses well at any level). The file appears whole or not at all,
// like a JPEG (writeFileAtomically). comment, when given, is kept in the file (a "Comment"
// text chunk). Throws PictureSaveFailure when it cannot.
void savePictureAsPNG(const QImage& picture, const QString& fileName, QByteArrayView comment = {});

}  // namespace dw
