#include "conversion/presentation/HelperPool.h"

#include "conversion/presentation/ApplicationLoss.h"

namespace dw {

HelperPool::HelperPool(HelperPoolSettings settings) : settings_(std::move(settings)) {}

HelperPool::~HelperPool() {
    std::vector<std::unique_ptr<HelperProcess>> ending;
    {
        const std::lock_guard lock(mutex_);
        ending.swap(idle_);
    }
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
            helper = std::move(idle_.back());
            idle_.pop_back();
        }
        if (helper->usable())
            return helper;
    }
    try {
        return HelperProcess::start(settings_.launch, settings_.startDeadline, settings_.pump);
    } catch (const ApplicationLost&) {
        // Killed or stopped as it started: bad luck more often than a helper that never
        // starts, so a fresh one gets its chance.
        return HelperProcess::start(settings_.launch, settings_.startDeadline, settings_.pump);
    }
}

void HelperPool::giveBack(std::unique_ptr<HelperProcess> helper) {
    if (!helper || !helper->usable() || helper->documents >= settings_.recycleAfter ||
        helper->outgrown())
        return;
    {
        const std::lock_guard lock(mutex_);
        if (static_cast<int>(idle_.size()) < settings_.maxIdle) {
            idle_.push_back(std::move(helper));
            return;
        }
    }
    // The pool is full: the helper ends here, outside the lock.
}

std::vector<pid_t> HelperPool::idlePids() const {
    const std::lock_guard lock(mutex_);
    std::vector<pid_t> pids;
    for (const auto& helper : idle_)
        pids.push_back(helper->pid());
    return pids;
}

}  // namespace dw
