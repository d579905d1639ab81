/*
 * Opens a presentation only if it is a regular file, keeps a sealed copy of its bytes for helpers,
 * and later compares the still-open file's fstat with what it showed when opened.
 */
#include "helpers/DeckSnapshot.h"

#include <fcntl.h>

#include <QFile>

#include "helpers/SealedCopy.h"

namespace dw {
namespace {

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

DeckSnapshot::DeckSnapshot(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // The path may be replaced between stat and open, so the opened descriptor is checked again to
    // be a regular file.
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid() || fstat(fd.get(), &opened_) != 0 || !S_ISREG(opened_.st_mode))
        return;
    fd_ = std::move(fd);
    // A change while it is copied shows in changed(): the times are those from before.
    copy_ = sealedCopyOf(fd_.get());
}

bool DeckSnapshot::changed() const {
    if (!fd_.valid())
        return false;
    struct stat now {};
    // A file that can no longer be examined counts as changed.
    if (fstat(fd_.get(), &now) != 0)
        return true;
    return now.st_size != opened_.st_size || !sameTime(now.st_mtim, opened_.st_mtim) ||
           (now.st_nlink == opened_.st_nlink && !sameTime(now.st_ctim, opened_.st_ctim));
}

}  // namespace dw
