#include "util/FileTests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace dw {

namespace {

bool statPath(const QString& path, struct stat* st) {
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), st) == 0;
}

}  // namespace

bool pathExists(const QString& path) {
    struct stat st {};
    return statPath(path, &st);
}

bool isExistingFile(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // Like an open-existing with no access rights: anything that opens and is not a folder.
    // O_PATH asks for no read permission, so a file the user cannot read still counts.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return isFile;
}

bool isFolder(const QString& path) {
    struct stat st {};
    return statPath(path, &st) && S_ISDIR(st.st_mode);
}

}  // namespace dw
