#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <QByteArrayView>

#include "pictures/PictureSaveFailure.h"

namespace dw {

// The largest width or height a JPEG file can hold.
inline constexpr int kMaxJpegSide = 65500;

// Writes picture as a JPEG file at quality (1..100; 0 counts as 1, above 100 as 100).
// The file appears whole or not at all (writeFileAtomically): a failed save leaves any
// earlier file of that name untouched, and a read-only one is never replaced.
// comment, when given, is kept in the file (a JPEG comment segment). Throws
// PictureSaveFailure when it cannot.
void savePictureAsJPG(const QImage& picture, const QString& fileName, quint8 quality,
                      QByteArrayView comment = {});

}  // namespace dw
