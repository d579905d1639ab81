/*
 * Funnels every spawn call through one detached thread that is made on first use. Callers queue a
 * packaged_task under the mutex, wake the thread and block on the task's future. The thread takes
 * tasks one at a time in arrival order and runs each outside the lock, so spawns never overlap.
 */
#include "helpers/SpawnThread.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace dw {

namespace {

class SpawnThread {
  public:
    SpawnThread() {
        std::thread([this] { serve(); }).detach();
    }

    pid_t run(const std::function<pid_t()>& spawn) {
        std::packaged_task<pid_t()> task(spawn);
        std::future<pid_t> result = task.get_future();
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
        // An exception thrown by spawn is stored in the future and rethrown here, in the caller's
        // thread.
        return result.get();
    }

  private:
    [[noreturn]] void serve() {
        while (true) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            std::packaged_task<pid_t()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<pid_t()>> tasks_;
};

}  // namespace

pid_t onSpawnThread(const std::function<pid_t()>& spawn) {
    // Never destroyed: the thread serves until the process ends.
    static SpawnThread* const thread = new SpawnThread;
    return thread->run(spawn);
}

}  // namespace dw
