#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "conversion/render/RenderJob.h"

namespace dw {

class PresentationApp;
class PresentationAppFactory;

struct RenderSchedulerOptions {
    int helpers = 0;  // 0: one per core
    // Slide pictures rendered but not yet taken hold at most this many bytes; the slide the
    // conversion waits for is rendered even when it alone is larger.
    qint64 memoryBudget = qint64{512} * 1024 * 1024;

    // helpers (0: one per core) and the budget, which DW_RENDER_BUDGET_MB may set.
    static RenderSchedulerOptions withHelpers(int helpers);
};

// Renders the slides of a list of presentations on several helpers at once, ahead of the
// conversion that takes them one by one in list and slide order.
//
// Each helper is a thread with one presentation application of its own. Work is handed out
// by slide: a helper keeps to the presentation it has open; when that has no slide left to
// start it opens the next presentation nobody has opened, or, when there is none, joins a
// presentation others are rendering if the slides left there outweigh the cost of opening it
// again. A helper claims two slides at a time, the second asked for ahead (prepareSlide), so
// that it draws one while the picture of the one before comes over. A helper that dies while
// rendering costs that slide; the helper's thread opens the
// presentation again in a fresh helper and goes on, and when that fails the presentation is
// given up from the next slide on. Pictures waiting to be taken stay within the memory
// budget.
//
// The conversion side (submit, waitOpened, take, finish) runs on one thread, which may keep
// its window alive while it waits through the pump it passes.
class RenderScheduler {
  public:
    using Pump = std::function<void()>;

    RenderScheduler(PresentationAppFactory& apps, RenderSchedulerOptions options);
    // Stops the helpers' threads once their current request is answered.
    ~RenderScheduler();
    RenderScheduler(const RenderScheduler&) = delete;
    RenderScheduler& operator=(const RenderScheduler&) = delete;

    // Starts count helpers at once (each thread its own), waits for them, and hands them to
    // the threads to keep warm for the presentations to come. Nothing when one started; the
    // failure of the last when none could.
    std::optional<Failure> warmUp(int count);

    // Queues a presentation behind those submitted before it.
    std::shared_ptr<RenderJob> submit(const QString& path, const SlideChoice& choice);

    // Waits until the presentation was opened or failed to open. Returns a copy of what
    // was learnt (no slots).
    void waitOpened(const std::shared_ptr<RenderJob>& job, const Pump& pump);

    // Waits for the picture of the slot-th slide to render and takes it. A slot at or past the
    // point where the presentation was given up yields that point's failure.
    SlideResult take(const std::shared_ptr<RenderJob>& job, std::size_t slot, const Pump& pump);

    // The conversion is done with the presentation: what is left of it is not rendered.
    void finish(const std::shared_ptr<RenderJob>& job);

    // Whether the presentation was given up at or before slot.
    bool givenUpBy(const std::shared_ptr<RenderJob>& job, std::size_t slot);

    // What the conversion reads of a job once it is open (under the lock).
    template <typename Reader>
    auto read(const std::shared_ptr<RenderJob>& job, Reader&& reader) {
        const std::lock_guard lock(mutex_);
        return reader(static_cast<const RenderJob&>(*job));
    }

    int helpers() const { return static_cast<int>(workers_.size()); }
    // The most picture bytes held at once so far (for tests and measurements).
    qint64 peakHeldBytes() const;

  private:
    struct Worker;
    struct Task;

    void work(Worker& worker);
    Task pick(Worker& worker);
    void leave(Worker& worker, std::unique_lock<std::mutex>& lock);
    void warm(Worker& worker, std::unique_lock<std::mutex>& lock);
    void open(Worker& worker, const std::shared_ptr<RenderJob>& job, bool join,
              std::unique_lock<std::mutex>& lock);
    void render(Worker& worker, const std::shared_ptr<RenderJob>& job, std::size_t slot,
                std::unique_lock<std::mutex>& lock);
    void claim(RenderJob& job, std::size_t slot);
    void reopenAfterLoss(Worker& worker, const std::shared_ptr<RenderJob>& job, std::size_t slot,
                         std::unique_lock<std::mutex>& lock);

    bool budgetAllows(const RenderJob& job) const;
    bool worthJoining(const RenderJob& job) const;
    qint64 estimateBytes(const RenderJob& job, std::size_t slot) const;
    void dropHeld(RenderJob& job);
    void waitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                 const Pump& pump);

    PresentationAppFactory& apps_;
    const qint64 budget_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<RenderJob>> jobs_;  // unfinished, in submission order
    int warmWanted_ = 0;
    int warmDone_ = 0;
    int warmStarted_ = 0;
    std::optional<Failure> warmFailure_;
    qint64 held_ = 0;
    qint64 peakHeld_ = 0;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace dw
