#include "office/DeckHandover.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "office/DeckFile.h"
#include "office/OfficeBackend.h"
#include "office/ScratchSpace.h"

namespace dw::office {
namespace {

// Copies all of in to out; 0, or the errno of the failure.
int copyAll(int in, int out) {
    off_t offset = 0;
    while (true) {
        const ssize_t n = sendfile(out, in, &offset, 1 << 30);
        if (n == 0)
            return 0;
        if (n < 0 && errno != EINTR)
            return errno;
    }
}

}  // namespace

DeckHandover::DeckHandover(std::string copyFolder) : folder_(std::move(copyFolder)) {}

DeckHandover::~DeckHandover() {
    release();
}

void DeckHandover::release() {
    if (!copy_.empty())
        unlink(copy_.c_str());
    copy_.clear();
}

std::string DeckHandover::prepare(const std::string& path, UniqueFd descriptor) {
    release();
    if (folder_.empty()) {
        checkStillNamed(path, descriptor);
        return path;
    }
    // Not handed over: what the path is, in the words the helper would use had it opened the
    // path itself (the path itself is out of the helper's sight as a rule: the client found
    // what it is before, with the same words).
    if (!descriptor.valid()) {
        if (const auto problem = deckFileProblem(path))
            throw BackendFailure(*problem, FailureKind::Unreadable);
    }
    struct stat info {};
    if (!descriptor.valid() || fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw BackendFailure("The file \"" + path +
                                 "\" could not be read: it was not handed to the presentation "
                                 "application.",
                             FailureKind::Unreadable);
    }
    copyIn(path, descriptor.get());
    // Written to while it was copied: the copy may hold half of each version.
    struct stat after {};
    if (fstat(descriptor.get(), &after) != 0 || after.st_size != info.st_size ||
        after.st_mtim.tv_sec != info.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != info.st_mtim.tv_nsec) {
        release();
        throw BackendFailure("The file \"" + path + "\" changed while it was being read.",
                             FailureKind::Unreadable);
    }
    return copy_;
}

// Opened where it is: the path must still name the file the client handed over, or this
// helper would read another deck than the helpers before it.
void DeckHandover::checkStillNamed(const std::string& path, const UniqueFd& descriptor) {
    struct stat handed {};
    struct stat named {};
    if (!descriptor.valid() || fstat(descriptor.get(), &handed) != 0)
        return;
    if (const auto problem = deckFileProblem(path))
        throw BackendFailure(*problem, FailureKind::Unreadable);
    if (stat(path.c_str(), &named) != 0 || named.st_dev != handed.st_dev ||
        named.st_ino != handed.st_ino) {
        throw BackendFailure("The file \"" + path + "\" was replaced while it was being converted.",
                             FailureKind::Unreadable);
    }
}

// The handed-over deck copied into the helper's folder, under its own name; a copy that
// runs out of scratch space says so.
void DeckHandover::copyIn(const std::string& path, int descriptor) {
    const std::string name = std::filesystem::path(path).filename().string();
    mkdir(folder_.c_str(), 0700);
    const std::string copy = folder_ + '/' + name;
    const UniqueFd out(
        open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    const int error = out.valid() ? copyAll(descriptor, out.get()) : errno;
    if (out.valid())
        copy_ = copy;
    if (error == ENOSPC || error == EFBIG) {
        release();
        throw BackendFailure(ScratchSpace::description(ScratchSpace::limitBytes()),
                             FailureKind::TooMuchScratchSpace);
    }
    if (error != 0) {
        release();
        throw BackendFailure("The presentation \"" + name +
                             "\" could not be copied for the presentation application (" +
                             std::strerror(error) + ").");
    }
}

}  // namespace dw::office
