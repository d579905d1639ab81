#include "office/HelperChannel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace dw::office {
namespace {

int movedOff(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        std::_Exit(2);
    return copy;
}

// The signal handler only wakes the watcher thread, which does the unsafe part (removing
// the folder) and ends the process.
int gSignalPipe[2] = {-1, -1};
std::string* gFolderToRemove = nullptr;
// The main thread and the watcher may both be removing the folder; one at a time, so that the
// watcher's exit never cuts the other's removal short.
std::mutex gRemoval;

extern "C" void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

ProtocolChannel takeProtocolChannel() {
    ProtocolChannel channel;
    channel.in = movedOff(0);
    channel.out = movedOff(1);
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 0);
        close(null);
    }
    dup2(2, 1);
    return channel;
}

void endWithParent() {
    const pid_t parent = getppid();
    // SIGKILL, which also ends a helper that is stopped (SIGSTOP, a debugger): a handled
    // signal would wait for it to go on, and it would live on under PID 1. Its profile folder
    // is left to the next start of the program to sweep away (LiveHelpers.h).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        std::_Exit(0);
}

std::string profileArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--profile") == 0)
            return argv[i + 1];
    }
    return {};
}

ProfileFolder::ProfileFolder(const std::string& given) {
    if (!given.empty()) {
        path_ = given;
        std::error_code ignored;
        std::filesystem::create_directories(path_, ignored);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dapplewick-office-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::_Exit(2);
    path_ = pattern;
}

ProfileFolder::~ProfileFolder() {
    remove();
}

void ProfileFolder::remove() {
    if (path_.empty())
        return;
    const std::lock_guard lock(gRemoval);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ProfileFolder::removeOnSignals() {
    if (gSignalPipe[0] < 0) {
        if (pipe2(gSignalPipe, O_CLOEXEC) != 0)
            return;
        gFolderToRemove = new std::string(path_);
        std::thread([] {
            char byte = 0;
            while (read(gSignalPipe[0], &byte, 1) < 0 && errno == EINTR) {
            }
            const std::lock_guard lock(gRemoval);
            std::error_code ignored;
            std::filesystem::remove_all(*gFolderToRemove, ignored);
            std::_Exit(0);
        }).detach();
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace dw::office
