#include "util/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

#include "util/Paths.h"

namespace dw {

namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool reset() {
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

  private:
    int fd_;
};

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

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool writeFileAtomically(const QString& path, const char* data, std::size_t size) {
    const QString folder = folderOfPath(path, PathStyle::Posix);
    const QString name = fileNameOfPath(path, PathStyle::Posix);
    // "." + name + ".XXXXXX" must itself be a valid name: for a name near the length limit,
    // the temporary file takes a shortened copy of it.
    constexpr qsizetype kMaxNameBytes = 255;
    constexpr qsizetype kAddedBytes = 8;
    QByteArray tempName = QFile::encodeName(name);
    if (tempName.size() + kAddedBytes > kMaxNameBytes) {
        tempName.truncate(kMaxNameBytes - kAddedBytes);
    }
    QByteArray temp = QFile::encodeName(folder) + '.' + tempName + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        return false;
    }
    // mkstemp makes the file private; give it the mode a plain new file would have.
    const bool written = ::fchmod(fd.get(), 0666 & ~currentUmask()) == 0 &&
                         writeAll(fd.get(), data, size) && fd.reset();
    if (!written || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        fd.reset();
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

}  // namespace dw
