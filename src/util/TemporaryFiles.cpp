#include "util/TemporaryFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>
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

int createTemporaryFile(QByteArray& pattern, mode_t mode) {
    // Not mkostemp: its files are private (0600), and giving one the usual permissions
    // afterwards needs the umask, which cannot be read without changing it for every thread.
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr qsizetype kRandom = 6;
    constexpr int kAttempts = 100;
    if (!pattern.endsWith("XXXXXX")) {
        errno = EINVAL;
        return -1;
    }
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, sizeof kLetters - 2);
    const std::lock_guard lock(registryLock());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        for (qsizetype i = pattern.size() - kRandom; i < pattern.size(); ++i) {
            pattern[i] = kLetters[letter(random)];
        }
        const int fd = ::open(pattern.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            registry().push_back(pattern);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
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
