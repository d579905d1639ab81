#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "helpers/HelperProcess.h"
#include "helpers/StartAbort.h"

namespace dw {

struct HelperPoolSettings {
    HelperLaunch launch;
    std::chrono::milliseconds startDeadline{120000};
    int recycleAfter = 25;  // documents a helper opens before it is replaced
    int maxIdle = 1;        // warm helpers kept between documents
    // A warm helper left without work this long is ended: a program at rest holds next to
    // nothing, and the next run starts its helpers again.
    std::chrono::milliseconds idleFor{60000};
    // Helpers kept running however long they wait (a service's warm helpers): never ended for
    // waiting, and started again by the pool's thread when fewer run. With a stall limit
    // (launch.stallLimit), a waiting helper found stopped is ended and replaced.
    int keepWarm = 0;
};

// Warm helpers between documents. "Create" takes one (or starts one), "quit" hands it back;
// a helper that has opened recycleAfter documents, has outgrown half its memory limit, or is no
// longer usable, is ended instead, and so is one that waits longer than idleFor (a thread of
// the pool's ends it).
// The pool's destructor ends the helpers it holds. Every helper it starts is counted in the
// launch's census, if any.
class HelperPool {
  public:
    explicit HelperPool(HelperPoolSettings settings);
    ~HelperPool();
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;

    // A usable helper: a warm one, or a new one, started a second time when the first was lost
    // as it started (ApplicationLost). Throws Failure when none can be started, or when abort
    // ends the start (HelperProcess::start).
    std::unique_ptr<HelperProcess> take(const StartAbort* abort = nullptr);
    void giveBack(std::unique_ptr<HelperProcess> helper);
    // Ends every helper waiting in the pool now, all together.
    void endIdle();

    const HelperPoolSettings& settings() const { return settings_; }
    // Helpers waiting in the pool (for tests and measurements).
    std::vector<pid_t> idlePids() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Idle {
        std::unique_ptr<HelperProcess> helper;
        Clock::time_point since;
    };
    void endIdleHelpers();
    // The helpers of these entries, ended together (outside the lock).
    static void endTogether(std::vector<Idle> ending);
    // One round of the pool's thread, under the lock: ends the helpers that waited too long
    // or were found stopped, and starts one when fewer than keepWarm run. When to look again.
    Clock::time_point tend(std::unique_lock<std::mutex>& lock);
    void keepOneWarm(std::unique_lock<std::mutex>& lock);
    int running() const;

    HelperPoolSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Idle> idle_;  // the most recently given back last
    bool stopping_ = false;
    std::thread ender_;                  // started with the first helper given back
    StartAbort ending_;                  // aborts the start of a helper to keep warm at the end
    Clock::time_point nextWarmStart_{};  // after a failed start, the next try
};

}  // namespace dw
