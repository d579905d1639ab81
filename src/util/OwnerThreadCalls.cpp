/*
 * Hands work to the owner object's thread and blocks the caller until the work has run or
 * stopAll() is called. The shared State (mutex, stop flag, condition variable) and a per-call done
 * flag are captured by the queued lambda through shared pointers. They therefore stay valid even
 * if this object is destroyed while the lambda is still queued.
 */
#include "util/OwnerThreadCalls.h"

#include <condition_variable>
#include <mutex>

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace dw {

struct OwnerThreadCalls::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
};

OwnerThreadCalls::OwnerThreadCalls(QObject* owner)
    : owner_(owner), state_(std::make_shared<State>()) {}

OwnerThreadCalls::~OwnerThreadCalls() {
    stopAll();
}

bool OwnerThreadCalls::call(std::function<void()> work) {
    if (QThread::currentThread() == owner_->thread()) {
        // On the owner's own thread the work runs inline, since queuing it and then waiting there
        // would block the only thread able to run it.
        if (state_->stopped) {
            return false;
        }
        work();
        return true;
    }
    struct Call {
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            return false;
        }
    }
    QMetaObject::invokeMethod(
        owner_,
        [state = state_, call, work = std::move(work)] {
            {
                const std::lock_guard lock(state->mutex);
                if (state->stopped) {
                    return;
                }
            }
            work();
            {
                const std::lock_guard lock(state->mutex);
                call->done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return call->done || state_->stopped; });
    return call->done;
}

void OwnerThreadCalls::stopAll() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopped = true;
    }
    state_->changed.notify_all();
}

}  // namespace dw
