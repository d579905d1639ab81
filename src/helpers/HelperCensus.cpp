/*
 * Tracks the process numbers of running helpers and the facts the latest one reported, all behind
 * one mutex so that any thread may call.
 */
#include "helpers/HelperCensus.h"

#include "helpers/ProcessMemory.h"

namespace dw {

void HelperCensus::started(pid_t pid) {
    const std::lock_guard lock(mutex_);
    running_.insert(pid);
}

void HelperCensus::ended(pid_t pid) {
    const std::lock_guard lock(mutex_);
    running_.erase(pid);
}

HelperCensus::Count HelperCensus::count() const {
    const std::lock_guard lock(mutex_);
    Count count;
    count.running = static_cast<int>(running_.size());
    for (const pid_t pid : running_) {
        // Each process is checked while the lock is held, so ended() cannot remove it in the
        // middle of the count.
        count.stalled += processStopped(pid) ? 1 : 0;
    }
    return count;
}

void HelperCensus::introduced(const Facts& facts) {
    const std::lock_guard lock(mutex_);
    facts_ = facts;
}

HelperCensus::Facts HelperCensus::facts() const {
    const std::lock_guard lock(mutex_);
    return facts_;
}

}  // namespace dw
