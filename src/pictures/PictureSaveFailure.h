#pragma once

#include <QByteArrayView>
#include <QString>

#include "pictures/SavePicture.h"
#include "report/Failure.h"

namespace dw {

// The numbers that follow "Cannot save the image. GDI+ Error:" in a failed save; they keep
// the meaning those numbers have always had for users who quote them.
enum class SaveStatus : int {
    GenericError = 1,
    InvalidParameter = 2,  // no picture, or an empty one
    OutOfMemory = 3,
    Win32Error = 7,      // the file cannot be created or written
    ValueOverflow = 11,  // larger than a picture may be
};

// The description a failed save raises for status: "Cannot save the image. GDI+ Error:7".
// What went wrong follows in brackets, since the status alone does not say: the system's text
// for its error number, after the picture's name where given
// ("Cannot save the image. GDI+ Error:7 (/out/talk_Slide2.jpg: No space left on device)"),
// or a detail of the caller's.
QString pictureSaveFailureText(SaveStatus status, int systemError = 0,
                               const QString& fileName = {});
QString pictureSaveFailureText(SaveStatus status, const QString& detail);

// The kind of a failed save: the file system refused (WriteFailed), or the picture was too
// large to make (PictureTooLarge).
FailureKind saveFailureKind(SaveStatus status);

// What the picture writers throw (error number 5). Besides the report text it keeps the
// system's error number and whether the cause will fail every later save into the same
// folder too (see WriteResult), so that a run can tell a full disk or a vanished folder from
// a trouble with one picture.
class PictureSaveFailure : public Failure {
  public:
    explicit PictureSaveFailure(SaveStatus status, int systemError = 0, bool recurs = false);
    PictureSaveFailure(SaveStatus status, const QString& description, int systemError, bool recurs);

    SaveStatus status() const noexcept { return status_; }
    int systemError() const noexcept { return systemError_; }  // 0: not the file system
    bool recurs() const noexcept { return recurs_; }

  private:
    SaveStatus status_;
    int systemError_;
    bool recurs_;
};

// Throws the failure of a picture too large for format ("GDI+ Error:11", with its size and
// the limit) before any work is spent on it.
void requirePictureSizeAllowed(PictureFormat format, qint64 width, qint64 height);

// Writes an encoded picture whole or not at all (util/AtomicWrite.h), never through a symbolic
// link at its name; throws PictureSaveFailure naming the picture, with the system's reason,
// when it cannot.
void writePictureFile(const QString& fileName, QByteArrayView bytes);

}  // namespace dw
