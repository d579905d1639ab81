/*
 * Builds the failures raised when a picture cannot be sized or written. Each one carries a message
 * naming the save status by number, optionally followed by a detail in parentheses, and a failure
 * kind chosen from that status.
 */
#include "pictures/PictureSaveFailure.h"

#include <cstring>

#include "util/AtomicWrite.h"

namespace dw {

QString pictureSaveFailureText(SaveStatus status, const QString& detail) {
    // A detail of "x" gives the fixed text, the status's number and then " (x)".
    QString text = QStringLiteral("Cannot save the image. GDI+ Error:") +
                   QString::number(static_cast<int>(status));
    if (!detail.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(detail);
    }
    return text;
}

QString pictureSaveFailureText(SaveStatus status, int systemError, const QString& fileName) {
    QString reason;
    // A system error of 0 adds no detail, so the text gives the status alone.
    if (systemError != 0) {
        char buffer[256];
        reason = QString::fromLocal8Bit(::strerror_r(systemError, buffer, sizeof buffer));
        if (!fileName.isEmpty()) {
            reason = fileName + QStringLiteral(": ") + reason;
        }
    }
    return pictureSaveFailureText(status, reason);
}

// System write errors count as failed writes, and memory or overflow as a picture too large; the
// other statuses fall through to Other.
FailureKind saveFailureKind(SaveStatus status) {
    switch (status) {
        case SaveStatus::Win32Error:
            return FailureKind::WriteFailed;
        case SaveStatus::OutOfMemory:
        case SaveStatus::ValueOverflow:
            return FailureKind::PictureTooLarge;
        case SaveStatus::GenericError:
        case SaveStatus::InvalidParameter:
            break;
    }
    return FailureKind::Other;
}

PictureSaveFailure::PictureSaveFailure(SaveStatus status, int systemError, bool recurs)
    : Failure(pictureSaveFailureText(status, systemError), saveFailureKind(status),
              kErrInvalidCall),
      status_(status),
      systemError_(systemError),
      recurs_(recurs) {}

// Takes a ready-made description, for callers whose message says more than the status and system
// error.
PictureSaveFailure::PictureSaveFailure(SaveStatus status, const QString& description,
                                       int systemError, bool recurs)
    : Failure(description, saveFailureKind(status), kErrInvalidCall),
      status_(status),
      systemError_(systemError),
      recurs_(recurs) {}

// A size over the limits is raised as ValueOverflow, with no system error and recurs false.
void requirePictureSizeAllowed(PictureFormat format, qint64 width, qint64 height) {
    if (const QString problem = pictureSizeProblem(format, width, height); !problem.isEmpty()) {
        throw PictureSaveFailure(SaveStatus::ValueOverflow,
                                 pictureSaveFailureText(SaveStatus::ValueOverflow, problem), 0,
                                 false);
    }
}

void writePictureFile(const QString& fileName, QByteArrayView bytes) {
    const WriteResult written =
        writeFileAtomically(fileName, bytes.data(), static_cast<std::size_t>(bytes.size()));
    // The symbolic-link case is checked first so that it gets its own message instead of the plain
    // system error text.
    if (written.link) {
        throw PictureSaveFailure(
            SaveStatus::Win32Error,
            pictureSaveFailureText(
                SaveStatus::Win32Error,
                QStringLiteral("%1 is a symbolic link; a picture is never written through one")
                    .arg(fileName)),
            written.error, false);
    }
    // recurs is passed on from the write result, while the link case always passes false.
    if (!written) {
        throw PictureSaveFailure(
            SaveStatus::Win32Error,
            pictureSaveFailureText(SaveStatus::Win32Error, written.error, fileName), written.error,
            written.recurs);
    }
}

}  // namespace dw
