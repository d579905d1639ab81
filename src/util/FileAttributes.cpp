#include "util/FileAttributes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "util/Paths.h"

namespace dw {

int fileAttributes(const QString& path) {
    if (path.isEmpty()) {
        return -1;
    }
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    const QByteArray native = QFile::encodeName(trimmed);
    struct stat target {};
    if (::stat(native.constData(), &target) != 0) {
        return -1;
    }
    struct stat self {};
    const bool isLink = ::lstat(native.constData(), &self) == 0 && S_ISLNK(self.st_mode);
    const bool dotName = fileNameOfPath(trimmed, PathStyle::Posix).startsWith(QLatin1Char('.'));

    int attributes = 0;
    if (S_ISDIR(target.st_mode)) {
        attributes |= kAttrDirectory;
        if (dotName && trimmed != QStringLiteral("/")) {
            attributes |= kAttrHidden | kAttrSystem;
        }
        if (isLink) {
            attributes |= kAttrReparsePoint;
        }
    } else {
        if (S_ISREG(target.st_mode)) {
            attributes |= kAttrArchive;
        }
        if (dotName) {
            attributes |= kAttrHidden;
        }
    }
    // Read-only like the Windows flag: no write bit at all, or no write access for this user
    // (root may write anything, so the bits alone tell what the owner meant).
    const bool noWriteBits = (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (noWriteBits || ::access(native.constData(), W_OK) != 0) {
        attributes |= kAttrReadOnly;
    }
    return attributes;
}

}  // namespace dw
