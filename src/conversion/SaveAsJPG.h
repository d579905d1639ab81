#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace dw {

// The numbers that follow "Cannot save the image. GDI+ Error:" in a failed save; they keep
// the meaning those numbers have always had for users who quote them.
enum class JpegStatus : int {
    GenericError = 1,
    InvalidParameter = 2,  // no picture, or an empty one
    OutOfMemory = 3,
    Win32Error = 7,      // the file cannot be created or written
    ValueOverflow = 11,  // larger than a JPEG may be
};

// The largest width or height a JPEG file can hold.
inline constexpr int kMaxJpegSide = 65500;

// The description a failed save raises for status.
QString jpegSaveFailureText(JpegStatus status);

// Writes picture as a JPEG file at quality (1..100; 0 counts as 1, above 100 as 100).
// The file appears whole or not at all: it is written beside its final name and renamed
// into place, so a failed save leaves any earlier file of that name untouched.
// Throws Failure(5, "Cannot save the image. GDI+ Error:" + status) when it cannot.
void savePictureAsJPG(const QImage& picture, const QString& fileName, quint8 quality);

}  // namespace dw
