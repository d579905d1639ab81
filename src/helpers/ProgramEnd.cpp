#include "helpers/ProgramEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "helpers/LiveHelpers.h"
#include "util/TemporaryFiles.h"

namespace dw {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
int gWake[2] = {-1, -1};

extern "C" void onEndSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
    errno = saved;
}

}  // namespace

void endProgramNow(int status) {
    // Temporary files first: removing them is quick, and nothing of them may outlive us.
    removeTemporaryFiles();
    endHelpers();
    ::_exit(status);
}

void endProgramOnSignals(std::function<void()> beforeEnd) {
    if (gWake[0] >= 0 || ::pipe2(gWake, O_CLOEXEC) != 0) {
        return;
    }
    // A second signal while the first is handled must not block its handler.
    ::fcntl(gWake[1], F_SETFL, O_NONBLOCK);
    std::thread([beforeEnd = std::move(beforeEnd)] {
        char signal = 0;
        while (::read(gWake[0], &signal, 1) != 1) {
            if (errno != EINTR) {
                return;
            }
        }
        if (beforeEnd) {
            beforeEnd();
        }
        endProgramNow(128 + signal);
    }).detach();

    struct sigaction action {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        // A signal the program was started with ignored stays ignored: nohup's SIGHUP, SIGINT
        // for a shell's background job.
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace dw
