#include "util/DeleteFileQuietly.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace dw {

void deleteFileQuietly(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) == 0) {
        return;
    }
    // Forced second try: give the file a write bit (harmless if it is about to go) and retry.
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::chmod(native.constData(), st.st_mode | S_IWUSR);
        ::unlink(native.constData());
    }
}

}  // namespace dw
