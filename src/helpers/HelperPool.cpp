#include "helpers/HelperPool.h"

#include "helpers/ApplicationLoss.h"

namespace dw {

HelperPool::HelperPool(HelperPoolSettings settings) : settings_(std::move(settings)) {}

HelperPool::~HelperPool() {
    std::vector<Idle> ending;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        ending.swap(idle_);
    }
    changed_.notify_all();
    if (ender_.joinable())
        ender_.join();
    // Each destructor sends QUIT and waits briefly; end them all first, then wait once each.
    ending.clear();
}

std::unique_ptr<HelperProcess> HelperPool::take() {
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
        return HelperProcess::start(settings_.launch, settings_.startDeadline);
    } catch (const ApplicationLost&) {
        // Killed or stopped as it started: bad luck more often than a helper that never
        // starts, so a fresh one gets its chance.
        return HelperProcess::start(settings_.launch, settings_.startDeadline);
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
    // Each destructor sends QUIT and waits briefly; outside the lock, so a take() goes on.
    ending.clear();
}

void HelperPool::endIdleHelpers() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (idle_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // The helper given back first has waited longest.
        const Clock::time_point due = idle_.front().since + settings_.idleFor;
        if (Clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        std::unique_ptr<HelperProcess> ending = std::move(idle_.front().helper);
        idle_.erase(idle_.begin());
        lock.unlock();
        ending.reset();  // QUIT and a short wait: not under the lock
        lock.lock();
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
