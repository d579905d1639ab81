#include "util/TemporaryFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace dw {

namespace {

// Never destroyed: a program ending on a signal may still need them while statics go away.
std::timed_mutex& registryLock() {
    static auto* lock = new std::timed_mutex;
    return *lock;
}

// A file being made on a file system that has stopped answering keeps the lock; an ending
// program does not wait for it longer than this.
constexpr auto kWaitForRegistry = std::chrono::seconds(1);

std::vector<QByteArray>& registry() {
    static auto* files = new std::vector<QByteArray>;
    return *files;
}

}  // namespace

int createTemporaryFile(QByteArray& pattern) {
    const std::lock_guard lock(registryLock());
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        registry().push_back(pattern);
    }
    return fd;
}

void forgetTemporaryFile(const QByteArray& path) {
    const std::lock_guard lock(registryLock());
    std::vector<QByteArray>& files = registry();
    std::erase(files, path);
}

void removeTemporaryFiles() {
    // Taken for good: the program ends without letting go.
    if (!registryLock().try_lock_for(kWaitForRegistry)) {
        return;
    }
    for (const QByteArray& path : registry()) {
        ::unlink(path.constData());
    }
    registry().clear();
}

}  // namespace dw
