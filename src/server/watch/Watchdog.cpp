/*
 * Runs one thread that wakes every 100 ms, or sooner when notified, and gives each watched part
 * the same current time for its periodic work, in a fixed order. The thread starts in the
 * constructor. The destructor sets stopping_, wakes the thread and joins it, so any pass already
 * under way finishes first.
 */
#include "server/watch/Watchdog.h"

#include "server/conversion/ConversionQueue.h"
#include "server/jobs/JobRunner.h"
#include "server/log/RequestLog.h"
#include "server/store/ResultStore.h"
#include "server/upload/UploadPool.h"
#include "server/watch/ConnectionWatch.h"

namespace dw::server {

namespace {

constexpr std::chrono::milliseconds kTick{100};

}  // namespace

// thread_ is the last member, so parts_, the mutex and stopping_ are ready before watch starts.
Watchdog::Watchdog(Parts parts) : parts_(parts), thread_([this] { watch(); }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Watchdog::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, kTick);
        // The mutex guards only stopping_; it is released so that the parts' work never holds up
        // the destructor.
        lock.unlock();
        const auto now = std::chrono::steady_clock::now();
        parts_.connections.cutSlowHeaders(now, parts_.headerTimeout);
        parts_.uploads.enforce(now);
        parts_.queue.enforce(now);
        parts_.store.sweep(now);
        parts_.jobs.tick(now);
        parts_.log.flush(now);
        lock.lock();
    }
}

}  // namespace dw::server
