#include "helpers/HelperPool.h"

#include "helpers/ApplicationLoss.h"
#include "helpers/HelperCensus.h"

namespace dw {

HelperPool::HelperPool(HelperPoolSettings settings) : settings_(std::move(settings)) {}

HelperPool::~HelperPool() {
    std::vector<Idle> ending;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        ending.swap(idle_);
    }
    ending_.abort();  // the pool's thread may be starting a helper to keep warm
    changed_.notify_all();
    if (ender_.joinable())
        ender_.join();
    endTogether(std::move(ending));
}

void HelperPool::endTogether(std::vector<Idle> ending) {
    std::vector<std::unique_ptr<HelperProcess>> helpers;
    for (Idle& idle : ending)
        helpers.push_back(std::move(idle.helper));
    HelperProcess::endAll(std::move(helpers));
}

std::unique_ptr<HelperProcess> HelperPool::take(const StartAbort* abort) {
    while (true) {
        std::unique_ptr<HelperProcess> helper;
        {
            const std::lock_guard lock(mutex_);
            if (idle_.empty())
                break;
            helper = std::move(idle_.back().helper);
            idle_.pop_back();
        }
        if (helper->usable())
            return helper;
    }
    try {
        return HelperProcess::start(settings_.launch, settings_.startDeadline, abort);
    } catch (const ApplicationLost&) {
        // Killed or stopped as it started: bad luck more often than a helper that never
        // starts, so a fresh one gets its chance.
        return HelperProcess::start(settings_.launch, settings_.startDeadline, abort);
    }
}

void HelperPool::giveBack(std::unique_ptr<HelperProcess> helper) {
    if (!helper || !helper->usable() || helper->documents >= settings_.recycleAfter ||
        helper->outgrown())
        return;
    {
        const std::lock_guard lock(mutex_);
        if (!stopping_ && static_cast<int>(idle_.size()) < settings_.maxIdle) {
            idle_.push_back({std::move(helper), Clock::now()});
            if (!ender_.joinable())
                ender_ = std::thread([this] { endIdleHelpers(); });
        }
    }
    changed_.notify_all();
    // A helper the pool had no room for ends here, outside the lock.
}

void HelperPool::endIdle() {
    std::vector<Idle> ending;
    {
        const std::lock_guard lock(mutex_);
        ending.swap(idle_);
    }
    // Outside the lock, so a take() goes on.
    endTogether(std::move(ending));
}

namespace {

// A pool with a stall limit or helpers to keep warm looks at them this often.
constexpr std::chrono::milliseconds kTendEvery{500};
// A helper that could not be started to keep warm is tried again after this long.
constexpr std::chrono::seconds kWarmRetry{5};

}  // namespace

int HelperPool::running() const {
    if (settings_.launch.census) {
        return settings_.launch.census->count().running;
    }
    return static_cast<int>(idle_.size());
}

void HelperPool::keepOneWarm(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::unique_ptr<HelperProcess> helper;
    try {
        helper = HelperProcess::start(settings_.launch, settings_.startDeadline, &ending_);
    } catch (const Failure&) {
        // The next request says why; a start is tried again later.
    }
    lock.lock();
    if (!helper) {
        nextWarmStart_ = Clock::now() + kWarmRetry;
    } else if (!stopping_) {
        idle_.push_back({std::move(helper), Clock::now()});
        return;
    }
    lock.unlock();
    helper.reset();  // QUIT and a short wait: not under the lock
    lock.lock();
}

HelperPool::Clock::time_point HelperPool::tend(std::unique_lock<std::mutex>& lock) {
    const bool watched = settings_.launch.stallLimit > std::chrono::milliseconds(0);
    const Clock::time_point now = Clock::now();
    std::vector<std::unique_ptr<HelperProcess>> ending;
    // The helper given back first has waited longest; those kept warm are the last ones.
    for (std::size_t i = 0; i < idle_.size();) {
        const bool old = now >= idle_[i].since + settings_.idleFor &&
                         static_cast<int>(idle_.size() - ending.size()) > settings_.keepWarm;
        if (old || (watched && idle_[i].helper->stalled())) {
            ending.push_back(std::move(idle_[i].helper));
            idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (!ending.empty()) {
        lock.unlock();
        // QUIT and one short wait (a stopped one is killed): not under the lock
        HelperProcess::endAll(std::move(ending));
        lock.lock();
    }
    if (settings_.keepWarm > 0 && !stopping_ && running() < settings_.keepWarm &&
        Clock::now() >= nextWarmStart_) {
        keepOneWarm(lock);
    }
    Clock::time_point next = Clock::time_point::max();
    for (const Idle& idle : idle_) {
        next = std::min(next, idle.since + settings_.idleFor);
    }
    if (watched || settings_.keepWarm > 0) {
        next = std::min(next, Clock::now() + kTendEvery);
    }
    return next;
}

void HelperPool::endIdleHelpers() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point next = tend(lock);
        if (stopping_) {
            break;
        }
        if (next == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, next);
        }
    }
}

std::vector<pid_t> HelperPool::idlePids() const {
    const std::lock_guard lock(mutex_);
    std::vector<pid_t> pids;
    for (const Idle& idle : idle_)
        pids.push_back(idle.helper->pid());
    return pids;
}

}  // namespace dw
