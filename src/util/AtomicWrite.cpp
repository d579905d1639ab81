#include "util/AtomicWrite.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <QFile>

#include "util/TemporaryFiles.h"
#include "util/UniqueFd.h"

namespace dw {

namespace {

constexpr qsizetype kMaxNameBytes = NAME_MAX;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

QByteArray folderOf(const QByteArray& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Causes that the next write into the same folder will meet again.
bool recursInFolder(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOSPC:
        case EDQUOT:
        case ENAMETOOLONG:
            return true;
        default:
            return false;
    }
}

WriteResult inFolder(int error) {
    return {error, recursInFolder(error)};
}

// Why an existing file at path must not be replaced (0 when it may be, or is not there);
// mode receives the permissions of a regular file there, for the new file to take over.
int refusal(const QByteArray& path, std::optional<mode_t>& mode) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        return 0;
    }
    if (S_ISLNK(st.st_mode)) {
        return ELOOP;
    }
    if (S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    // Read-only as the user set it: no write bit at all (root may write anything, so the bits
    // alone tell what was meant), or no write access for this user.
    const bool noWriteBits = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (noWriteBits || (::access(path.constData(), W_OK) != 0 && errno == EACCES)) {
        return EACCES;
    }
    if (S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    }
    return 0;
}

}  // namespace

WriteResult writeFileAtomically(const QString& path, const char* data, std::size_t size) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray name = nameOf(target);
    if (name.size() > kMaxNameBytes) {
        return inFolder(ENAMETOOLONG);  // known before any bytes are written
    }
    std::optional<mode_t> replacedMode;
    if (const int error = refusal(target, replacedMode)) {
        return {error, false, error == ELOOP};  // this file only
    }

    // "." + name + ".XXXXXX" must itself be a valid name: for a name near the length limit,
    // the temporary file takes a shortened copy of it.
    constexpr qsizetype kAddedBytes = 8;
    QByteArray temp = folderOf(target) + '.' + name.left(kMaxNameBytes - kAddedBytes) + ".XXXXXX";
    UniqueFd fd(createTemporaryFile(temp));
    if (!fd.valid()) {
        return inFolder(errno);
    }
    // A new file has the permissions a plain new file would have; one that replaces
    // another takes over that file's.
    int error = 0;
    if ((replacedMode && ::fchmod(fd.get(), *replacedMode) != 0) ||
        !writeAll(fd.get(), data, size) || ::close(fd.release()) != 0 ||
        ::rename(temp.constData(), target.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        fd.reset();
        ::unlink(temp.constData());
    }
    forgetTemporaryFile(temp);
    return error == 0 ? WriteResult{} : inFolder(error);
}

}  // namespace dw
