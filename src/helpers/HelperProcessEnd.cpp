#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include "helpers/HelperProcess.h"
#include "helpers/ProcessMemory.h"

// Ending helpers: asked to quit, waited for, killed when late; several at once with one
// deadline for all.
namespace dw {
namespace {

using Clock = std::chrono::steady_clock;

// How long helpers asked to quit get before they are killed.
constexpr std::chrono::milliseconds kQuitGrace{3000};

}  // namespace

void HelperProcess::end() {
    endTogether({this});
}

void HelperProcess::endAll(std::vector<std::unique_ptr<HelperProcess>> helpers) {
    std::vector<HelperProcess*> ending;
    for (const auto& helper : helpers) {
        if (helper)
            ending.push_back(helper.get());
    }
    endTogether(ending);
}

void HelperProcess::endTogether(const std::vector<HelperProcess*>& helpers) {
    for (HelperProcess* helper : helpers)
        helper->askToQuit();
    const auto running = [&] {
        return std::any_of(helpers.begin(), helpers.end(),
                           [](const HelperProcess* helper) { return helper->pid_ > 0; });
    };
    const auto until = Clock::now() + kQuitGrace;
    while (running() && Clock::now() < until) {
        for (HelperProcess* helper : helpers)
            helper->drainAndReap();
        if (running())
            usleep(5000);
    }
    for (HelperProcess* helper : helpers)
        helper->kill();  // the late ones; the others only lose their socket and profile
}

void HelperProcess::askToQuit() {
    if (pid_ <= 0)
        return;
    // A stopped helper would never read its QUIT: it is killed at once.
    const std::string quit = office::encodeSimple("QUIT");
    const bool sent = socket_ >= 0 && !processStopped(pid_) &&
                      ::send(socket_, quit.data(), quit.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                          static_cast<ssize_t>(quit.size());
    if (!sent)
        ::kill(pid_, SIGKILL);
}

void HelperProcess::drainAndReap() {
    while (socket_ >= 0 && recv(socket_, chunk_.data(), chunk_.size(), MSG_DONTWAIT) > 0) {
    }
    reap(false);
}

}  // namespace dw
