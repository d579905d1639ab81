/*
 * Gives each synthetic helper its fate from the shared file named by DW_SYNTHETIC_FATES.
 * takeSyntheticFate locks the file, removes its first line and parses that line into a
 * SyntheticFate, which the helper meets as it starts or at its first open. The file is the only
 * state the helpers share, and its lock keeps two of them from taking the same line.
 */
#include "office/SyntheticFate.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "office/DeckFile.h"
#include "util/UniqueFd.h"

namespace dw::office {
namespace {

SyntheticFate parse(std::string_view line) {
    SyntheticFate fate;
    const std::size_t space = line.find(' ');
    const std::string_view when = line.substr(0, space);
    const std::string_view how = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (when == "start")
        fate.when = SyntheticFate::When::AtStart;
    else if (when == "open")
        fate.when = SyntheticFate::When::AtFirstOpen;
    // Example: "slow 250" leaves "250" after the five characters "slow ", so 250 ms; a bare "slow"
    // leaves nothing and gets 60000.
    if (how.starts_with("slow")) {
        const std::string ms(how.substr(std::min<std::size_t>(how.size(), 5)));
        fate.slowMs = ms.empty() ? 60000 : std::atoi(ms.c_str());
        return fate;
    }
    // Anything but "stop", an empty rest included, is taken as SIGKILL; for "none" the When stays
    // Never, so meet sends nothing.
    fate.signal = how == "stop" ? SIGSTOP : SIGKILL;
    return fate;
}

}  // namespace

void SyntheticFate::meet() const {
    if (when != When::Never && slowMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
    else if (when != When::Never)
        kill(getpid(), signal);
}

SyntheticFate takeSyntheticFate() {
    const char* file = std::getenv("DW_SYNTHETIC_FATES");
    if (!file || !*file)
        return {};
    // Helpers start side by side: one at a time takes its line.
    const UniqueFd lock(open(file, O_RDWR | O_CLOEXEC));
    if (!lock.valid() || flock(lock.get(), LOCK_EX) != 0)
        return {};
    const std::string text = readRegularFile(file).value_or(std::string());
    const std::size_t end = text.find('\n');
    if (text.empty())
        return {};
    // A last line with no newline is taken whole and leaves the file empty.
    const std::string rest = end == std::string::npos ? std::string() : text.substr(end + 1);
    if (ftruncate(lock.get(), 0) != 0 ||
        pwrite(lock.get(), rest.data(), rest.size(), 0) != static_cast<ssize_t>(rest.size())) {
        return {};
    }
    return parse(std::string_view(text).substr(0, end));
}

}  // namespace dw::office
