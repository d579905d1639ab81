#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

#include "settings/Failure.h"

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

// The description a failed save raises for status: "Cannot save the image. GDI+ Error:7".
// With a system error number, the system's text for it follows in brackets, since the
// status alone does not say what went wrong:
// "Cannot save the image. GDI+ Error:7 (No space left on device)".
QString jpegSaveFailureText(JpegStatus status, int systemError = 0);

// What savePictureAsJPG throws (error number 5). Besides the report text it keeps the
// system's error number and whether the cause will fail every later save into the same
// folder too (see WriteResult), so that a run can tell a full disk or a vanished folder from
// a trouble with one picture.
class JpegSaveFailure : public Failure {
  public:
    explicit JpegSaveFailure(JpegStatus status, int systemError = 0, bool recurs = false);

    JpegStatus status() const noexcept { return status_; }
    int systemError() const noexcept { return systemError_; }  // 0: not the file system
    bool recurs() const noexcept { return recurs_; }

  private:
    JpegStatus status_;
    int systemError_;
    bool recurs_;
};

// Writes picture as a JPEG file at quality (1..100; 0 counts as 1, above 100 as 100).
// The file appears whole or not at all (writeFileAtomically): a failed save leaves any
// earlier file of that name untouched, and a read-only one is never replaced.
// Throws JpegSaveFailure when it cannot.
void savePictureAsJPG(const QImage& picture, const QString& fileName, quint8 quality);

}  // namespace dw
