#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "render/RenderChoice.h"
#include "render/RenderJob.h"

namespace dw {

class PresentationApp;
class PresentationAppFactory;
struct OpenedDeck;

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
// start it opens the next presentation nobody has opened, or, when there is none, joins the
// presentation whose slides left keep its helpers longest, if that saves at least the time
// of opening it again (RenderChoice.h). A helper lost while it starts or opens a presentation
// (killed, stopped) gets one fresh successor before the presentation fails. A helper claims two
// slides at a time, the second asked for ahead (prepareSlide), so that it draws one while the
// picture of the one before comes over. A helper that dies while rendering costs that slide; the
// helper's thread opens the presentation again in a fresh helper (with the same one retry) and goes
// on; when that fails and no other helper has it open, the rest of the presentation is given up
// from the next slide on, in one report that says so. A slide that needs more memory than a helper
// may have gives the rest up at once. Pictures waiting to be taken stay within the memory
// budget.
//
// The conversion side (submit, waitOpened, take, finish) may run on several threads, one for
// each conversion; what one conversion submitted is cancelled without touching the others. A
// cancel never waits for a helper's start: the start is aborted (StartAbort.h).
class RenderScheduler {
  public:
    RenderScheduler(PresentationAppFactory& apps, RenderSchedulerOptions options);
    // Stops the helpers' threads once their current request is answered.
    ~RenderScheduler();
    RenderScheduler(const RenderScheduler&) = delete;
    RenderScheduler& operator=(const RenderScheduler&) = delete;

    // Starts count helpers at once (each thread its own), waits for them, and hands them to
    // the threads to keep warm for the presentations to come. Nothing when one started (or
    // all threads have one already); the failure of the last when none could; a stopped
    // failure once abandonWarmUp() was called.
    std::optional<Failure> warmUp(int count);
    // Any thread: the warm-up asked for is not wanted any more; the helpers being started
    // for it are ended and a waiting warmUp() returns.
    void abandonWarmUp();

    // Queues a presentation behind those submitted before it; batch names the run it belongs
    // to (newBatch), whose decks the helpers may open largest first.
    std::shared_ptr<RenderJob> submit(const QString& path, const SlideChoice& choice,
                                      std::uint64_t batch = 0);
    // A name for a run's decks that no other run has.
    std::uint64_t newBatch();

    // Waits until the presentation was opened or failed to open.
    void waitOpened(const std::shared_ptr<RenderJob>& job);

    // Waits for the picture of the slot-th slide to render and takes it. A slot at or past the
    // point where the presentation was given up yields that point's failure; a presentation
    // whose work was cancelled yields that.
    SlideResult take(const std::shared_ptr<RenderJob>& job, std::size_t slot);

    // The conversion is done with the presentation: what is left of it is not rendered.
    void finish(const std::shared_ptr<RenderJob>& job);

    // The conversion is done with the presentation (finish), and waits until every helper that
    // rendered slides of it has said which fonts drew them: what they said together, or
    // nothing when none could tell.
    std::optional<DrawnFonts> drawnFonts(const std::shared_ptr<RenderJob>& job);

    // Ends the work on these presentations at once, from any thread: nothing more of them is
    // rendered or handed out, a waiting take() returns, and a helper busy with one is ended.
    void cancel(const std::vector<std::shared_ptr<RenderJob>>& jobs);
    // Waits until no helper has work, then ends those kept warm too, so that none is left
    // running (a window whose run was stopped).
    void endHelpers();

    // What the conversion reads of a job once it is open (under the lock).
    template <typename Reader>
    auto read(const std::shared_ptr<RenderJob>& job, Reader&& reader) {
        const std::lock_guard lock(mutex_);
        return reader(static_cast<const RenderJob&>(*job));
    }

    int helpers() const { return static_cast<int>(workers_.size()); }
    // Helpers at work now: starting, or with a presentation open (a service's gauge).
    int busyHelpers() const;
    // The most picture bytes held at once so far (for tests and measurements).
    qint64 peakHeldBytes() const;

  private:
    struct Worker;
    using Lock = std::unique_lock<std::mutex>;

    RenderState state() const;
    // Ends the starts of the workers that which picks (under the lock).
    void abortStarts(const std::function<bool(const Worker&)>& which);

    // A helper's life (RenderHelperLife.cpp): what it is assigned, one step at a time.
    void work(Worker& worker);
    void warm(Worker& worker, Lock& lock);
    // Starts an application for job (none: to be warm), abortably; none, with why, when
    // none could be had.
    std::unique_ptr<PresentationApp> startApp(Worker& worker, const std::shared_ptr<RenderJob>& job,
                                              std::optional<Failure>& failure, Lock& lock);
    void open(Worker& worker, const std::shared_ptr<RenderJob>& job, bool join, Lock& lock);
    // The application the worker opens a presentation with: its warm one, or none (the one
    // it had is handed back).
    std::unique_ptr<PresentationApp> appToOpenWith(Worker& worker, Lock& lock);
    // What opening job (or failing to) leaves: the job learns it, the worker keeps the
    // application or hands it back.
    void settleOpen(Worker& worker, const std::shared_ptr<RenderJob>& job, bool join,
                    std::unique_ptr<PresentationApp> app, OpenedDeck& opened, Lock& lock);
    void render(Worker& worker, const std::shared_ptr<RenderJob>& job, std::size_t slot,
                Lock& lock);
    // Claims slot (and the one after it, asked for ahead); the slide asked for ahead, or 0.
    qint32 claimToRender(Worker& worker, RenderJob& job, std::size_t slot);
    void claim(RenderJob& job, std::size_t slot);
    void leave(Worker& worker, Lock& lock);
    // Asks app (unlocked; none: nothing is asked) which fonts drew job's slides, adds the
    // answer and counts the report in.
    void reportFonts(RenderJob& job, PresentationApp* app, Lock& lock);
    void setInFlight(Worker& worker, PresentationApp* app,
                     std::shared_ptr<RenderJob> job = nullptr);

    // Recovery after a lost helper (RenderRecovery.cpp).
    void reopenAfterLoss(Worker& worker, const std::shared_ptr<RenderJob>& job, std::size_t slot,
                         Lock& lock);
    // The presentation is lost from slot at on: that slot carries why, nothing after it comes.
    void giveUp(RenderJob& job, std::size_t at, const Failure& why);
    void giveUpAfterLoss(RenderJob& job, std::size_t at, const Failure& why);
    // Slot at failed in a way every later slide would (too much memory, too large a picture).
    void giveUpTheRest(RenderJob& job, std::size_t at, const Failure& why);

    void dropHeld(RenderJob& job);

    PresentationAppFactory& apps_;
    const qint64 budget_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<RenderJob>> jobs_;  // unfinished, in submission order
    int warmWanted_ = 0;
    int warmDone_ = 0;
    int warmStarted_ = 0;
    std::optional<Failure> warmFailure_;
    bool warmAbandoned_ = false;
    qint64 held_ = 0;
    qint64 peakHeld_ = 0;
    std::uint64_t batches_ = 0;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace dw
