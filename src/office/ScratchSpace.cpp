#include "office/ScratchSpace.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace dw::office {
namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;
// Less free than this after a failure: the deck filled it (LibreOffice may have removed its
// half-written file by the time the failure is reported, so some room shows again).
constexpr std::uint64_t kNearlyFull = 4 * kMegabyte;

constexpr std::chrono::milliseconds kWatchEvery{20};

std::atomic<bool> gOversize{false};
std::atomic<std::uint64_t> gLeastFree{UINT64_MAX};

void onOversize(int) {
    gOversize.store(true);
}

}  // namespace

std::uint64_t ScratchSpace::limitBytes() {
    const char* given = std::getenv("DW_OFFICE_SCRATCH_MB");
    if (!given || !*given)
        return 0;
    char* end = nullptr;
    const unsigned long long mb = std::strtoull(given, &end, 10);
    return end && *end == '\0' ? mb * kMegabyte : 0;
}

std::optional<std::string> ScratchSpace::limitFileSize(std::uint64_t bytes) {
    catchOversizeSignal();
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return std::string("the file size limit was refused (") + std::strerror(errno) + ")";
    return std::nullopt;
}

void ScratchSpace::catchOversizeSignal() {
    struct sigaction action {};
    action.sa_handler = onOversize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

void ScratchSpace::watch(const std::string& folder) {
    const std::uint64_t limit = limitBytes();
    struct statvfs info {};
    // A folder on a disk of its own is not the bounded scratch space: a full disk is another
    // failure (the client says so).
    if (limit == 0 || statvfs(folder.c_str(), &info) != 0 ||
        static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize > limit + kMegabyte) {
        return;
    }
    std::thread([folder] {
        while (true) {
            struct statvfs now {};
            if (statvfs(folder.c_str(), &now) == 0) {
                const std::uint64_t free = static_cast<std::uint64_t>(now.f_bavail) * now.f_frsize;
                std::uint64_t least = gLeastFree.load();
                while (free < least && !gLeastFree.compare_exchange_weak(least, free)) {
                }
            }
            std::this_thread::sleep_for(kWatchEvery);
        }
    }).detach();
}

bool ScratchSpace::exhausted() {
    const bool oversize = gOversize.exchange(false);
    const std::uint64_t least = gLeastFree.exchange(UINT64_MAX);
    return oversize || least < kNearlyFull;
}

std::string ScratchSpace::description(std::uint64_t bytes) {
    return "The presentation needs more temporary space than allowed (" +
           std::to_string(bytes / kMegabyte) + " MB).";
}

std::function<std::optional<std::string>()> scratchExhaustion(std::uint64_t bytes) {
    if (bytes == 0)
        return {};
    return [bytes]() -> std::optional<std::string> {
        if (!ScratchSpace::exhausted())
            return std::nullopt;
        return ScratchSpace::description(bytes);
    };
}

}  // namespace dw::office
