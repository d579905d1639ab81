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
    if (folder_.empty())
        return path;
    // What the path is, in the words the helper would use had it opened the path itself.
    if (const auto problem = deckFileProblem(path))
        throw BackendFailure(*problem);
    struct stat info {};
    if (!descriptor.valid() || fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw BackendFailure("The file \"" + path +
                             "\" could not be read: it was not handed to the presentation "
                             "application.");
    }
    const std::string name = std::filesystem::path(path).filename().string();
    mkdir(folder_.c_str(), 0700);
    const std::string copy = folder_ + '/' + name;
    const UniqueFd out(
        open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    const int error = out.valid() ? copyAll(descriptor.get(), out.get()) : errno;
    if (out.valid())
        copy_ = copy;
    if (error != 0) {
        release();
        throw BackendFailure("The presentation \"" + name +
                             "\" could not be copied for the presentation application (" +
                             std::strerror(error) + ").");
    }
    return copy_;
}

}  // namespace dw::office
