#include "helpers/SealedCopy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace dw {
namespace {

constexpr unsigned kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// Copies all of in, from its start, to out; false with errno set.
bool copyAll(int in, int out) {
    off_t offset = 0;
    while (true) {
        const ssize_t n = sendfile(out, in, &offset, 1 << 30);
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

UniqueFd sealedMemoryCopy(int descriptor) {
    UniqueFd copy(memfd_create("deck", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!copy.valid() || !copyAll(descriptor, copy.get()) ||
        fcntl(copy.get(), F_ADD_SEALS, kSeals) != 0) {
        return {};
    }
    return copy;
}

// An unnamed file in the temporary folder, then opened again for reading only: the helper
// gets a descriptor that cannot write, of a file nobody else can reach.
UniqueFd readOnlyFileCopy(int descriptor) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        folder = "/tmp";
    const UniqueFd copy(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0400));
    if (!copy.valid() || !copyAll(descriptor, copy.get()))
        return {};
    const std::string self = "/proc/self/fd/" + std::to_string(copy.get());
    return UniqueFd(open(self.c_str(), O_RDONLY | O_CLOEXEC));
}

}  // namespace

UniqueFd sealedCopyOf(int descriptor) {
    UniqueFd copy = sealedMemoryCopy(descriptor);
    if (!copy.valid() && (errno == ENOSYS || errno == EINVAL))
        copy = readOnlyFileCopy(descriptor);
    return copy;
}

}  // namespace dw
