#include "conversion/PictureSaveFailure.h"

#include <cstring>

#include "util/AtomicWrite.h"

namespace dw {

QString pictureSaveFailureText(SaveStatus status, int systemError) {
    QString text = QStringLiteral("Cannot save the image. GDI+ Error:") +
                   QString::number(static_cast<int>(status));
    if (systemError != 0) {
        char buffer[256];
        text += QStringLiteral(" (%1)").arg(
            QString::fromLocal8Bit(::strerror_r(systemError, buffer, sizeof buffer)));
    }
    return text;
}

PictureSaveFailure::PictureSaveFailure(SaveStatus status, int systemError, bool recurs)
    : Failure(pictureSaveFailureText(status, systemError), kErrInvalidCall),
      status_(status),
      systemError_(systemError),
      recurs_(recurs) {}

void writePictureFile(const QString& fileName, QByteArrayView bytes) {
    const WriteResult written =
        writeFileAtomically(fileName, bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (!written) {
        throw PictureSaveFailure(SaveStatus::Win32Error, written.error, written.recurs);
    }
}

}  // namespace dw
