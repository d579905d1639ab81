#include "helpers/LiveHelpers.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "helpers/ProfileOwnership.h"

namespace dw {

namespace {

struct Helper {
    std::string profile;
    UniqueFd owner;  // the folder's owner lock (ProfileOwnership.h)
    pid_t pid = -1;
};

struct Registry {
    std::timed_mutex lock;
    std::map<int, Helper> helpers;
    int next = 0;
};

// Never destroyed: a program ending on a signal may still need it while statics go away.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

constexpr auto kWaitForKilled = std::chrono::seconds(2);
constexpr auto kWaitForRegistry = std::chrono::seconds(2);

}  // namespace

int makeHelperProfile(std::string& pattern) {
    // Once a process, before its first helper: the folders of programs that were killed.
    static std::once_flag swept;
    std::call_once(swept, [&] {
        sweepAbandonedProfiles(std::filesystem::path(pattern).parent_path().string());
    });
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    if (::mkdtemp(pattern.data()) == nullptr) {
        return -1;
    }
    // An unmarked folder would never be swept by a later start, should this one fail to
    // remove it (with no descriptor left, say): without its mark there is no helper.
    UniqueFd owner = claimProfileFolder(pattern);
    if (!owner.valid()) {
        const int why = errno;
        ::rmdir(pattern.c_str());
        errno = why;
        return -1;
    }
    const int record = r.next++;
    Helper& helper = r.helpers[record];
    helper.profile = pattern;
    helper.owner = std::move(owner);
    return record;
}

pid_t spawnHelper(int record, const std::function<pid_t()>& spawn) {
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    const pid_t pid = spawn();
    const auto found = r.helpers.find(record);
    if (found != r.helpers.end()) {
        found->second.pid = pid;
    }
    return pid;
}

void forgetHelperProcess(int record) {
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    const auto found = r.helpers.find(record);
    if (found != r.helpers.end()) {
        found->second.pid = -1;
    }
}

void forgetHelper(int record) {
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    r.helpers.erase(record);
}

void endHelpers() {
    Registry& r = registry();
    // Taken for good: the program ends without letting go. A helper being started holds the
    // lock until its program runs; one that never gets there (stopped before it ran) must
    // not keep the program from ending, so the wait is short.
    if (!r.lock.try_lock_for(kWaitForRegistry)) {
        return;
    }
    for (const auto& [record, helper] : r.helpers) {
        if (helper.pid > 0) {
            ::kill(helper.pid, SIGKILL);
        }
    }
    // Until it has been waited for, a recorded process id is still this program's child.
    const auto until = std::chrono::steady_clock::now() + kWaitForKilled;
    for (auto& [record, helper] : r.helpers) {
        while (helper.pid > 0) {
            const pid_t done = ::waitpid(helper.pid, nullptr, WNOHANG);
            if (done == helper.pid || (done < 0 && errno != EINTR)) {
                helper.pid = -1;
            } else if (std::chrono::steady_clock::now() >= until) {
                break;  // stuck in the kernel; its folder may still be in use
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (helper.pid <= 0) {
            std::error_code ignored;
            std::filesystem::remove_all(helper.profile, ignored);
        }
    }
    r.helpers.clear();
}

}  // namespace dw
