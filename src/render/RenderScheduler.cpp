/*
 * Runs the render scheduler's public side: the constructor starts one thread per worker running
 * work(), and callers submit presentations, wait for them to open, take slide pictures and then
 * finish or cancel them. Every call shares the jobs, budget counters and worker records under
 * mutex_, and each change is announced on changed_, which both callers and worker threads wait on.
 * take() blocks until a worker has made the slot Ready. finish() or cancel() marks a job finished,
 * so its workers leave it and give their reserved bytes back.
 */
#include "render/RenderScheduler.h"

#include <algorithm>
#include <unordered_set>

#include <QFileInfo>

#include "helpers/MachineShare.h"
#include "helpers/PresentationApp.h"
#include "helpers/StartAbort.h"
#include "render/SchedulerWorker.h"

namespace dw {

RenderSchedulerOptions RenderSchedulerOptions::withHelpers(int helpers) {
    RenderSchedulerOptions options;
    options.helpers = helpers;
    bool ok = false;
    // Only a positive whole number of megabytes replaces the default budget; text, zero or a
    // negative value leaves it. For example, "512" gives 512 * 1024 * 1024 = 536870912 bytes.
    const qint64 megabytes = qEnvironmentVariable("DW_RENDER_BUDGET_MB").toLongLong(&ok);
    if (ok && megabytes > 0) {
        options.memoryBudget = megabytes * 1024 * 1024;
    }
    return options;
}

RenderScheduler::RenderScheduler(PresentationAppFactory& apps, RenderSchedulerOptions options)
    : apps_(apps), budget_(options.memoryBudget) {
    // Zero or a negative count falls back to defaultHelperCount().
    const int count = options.helpers > 0 ? options.helpers : defaultHelperCount();
    for (int i = 0; i < count; ++i) {
        workers_.push_back(std::make_unique<Worker>());
    }
    // Threads start only once workers_ is complete, so the vector does not grow while any thread
    // runs.
    for (auto& worker : workers_) {
        worker->thread = std::thread([this, w = worker.get()] { work(*w); });
    }
}

RenderScheduler::~RenderScheduler() {
    {
        const std::lock_guard lock(mutex_);
        // Stopping ends each worker's loop in work(), and finished jobs make the workers hand
        // their helpers back through leave() before the joins below return.
        stopping_ = true;
        for (const auto& job : jobs_) {
            job->finished = true;
        }
        abortStarts([](const Worker&) { return true; });
    }
    changed_.notify_all();
    for (auto& worker : workers_) {
        worker->thread.join();
    }
}

std::optional<Failure> RenderScheduler::warmUp(int count) {
    std::unique_lock lock(mutex_);
    // Those without a helper start one; one whose start failed before tries again.
    int idle = 0;
    for (const auto& worker : workers_) {
        worker->warmingFailed = false;
        idle += !worker->app && !worker->job && !worker->starting ? 1 : 0;
    }
    // Clamped to at least 1 and at most the idle workers: asking for 3 with 2 idle starts 2. With
    // none idle, count is 0, the wait ends at once and the result is no failure.
    count = std::min(std::max(count, 1), idle);
    // warmDone_ counts each finished warm() attempt, whether it started a helper or not.
    const int target = warmDone_ + count;
    const int startedBefore = warmStarted_;
    warmWanted_ = count;
    warmFailure_.reset();
    warmAbandoned_ = false;
    changed_.notify_all();
    // A worker may open a presentation instead of starting a helper to keep warm: it has a
    // helper then, and nobody is left to start one.
    changed_.wait(lock, [&] {
        return warmDone_ >= target || warmAbandoned_ || stopping_ ||
               std::all_of(workers_.begin(), workers_.end(), [](const auto& worker) {
                   return !worker->starting &&
                          (worker->app || worker->job || worker->warmingFailed);
               });
    });
    if (warmAbandoned_ || stopping_) {
        return Failure(QStringLiteral("The conversion was stopped."), FailureKind::Stopped);
    }
    // One successful start since this call is enough, even if another failed; warmFailure_ is
    // reported only when none started.
    if (count == 0 || warmStarted_ > startedBefore || !warmFailure_) {
        return std::nullopt;
    }
    return warmFailure_;
}

void RenderScheduler::abandonWarmUp() {
    {
        const std::lock_guard lock(mutex_);
        warmWanted_ = 0;
        warmAbandoned_ = true;
        // Only starts made to keep warm (no startFor) are aborted; starts for a presentation go
        // on.
        abortStarts([](const Worker& worker) { return !worker.startFor; });
    }
    changed_.notify_all();
}

void RenderScheduler::abortStarts(const std::function<bool(const Worker&)>& which) {
    for (const auto& worker : workers_) {
        if (worker->startAbort && which(*worker)) {
            worker->startAbort->abort();
        }
    }
}

std::shared_ptr<RenderJob> RenderScheduler::submit(const QString& path, const SlideChoice& choice,
                                                   std::uint64_t batch) {
    auto job = std::make_shared<RenderJob>(path, choice);
    job->batch = batch;
    job->fileBytes = QFileInfo(path).size();
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    changed_.notify_all();
    return job;
}

std::uint64_t RenderScheduler::newBatch() {
    const std::lock_guard lock(mutex_);
    // Pre-increment makes the first batch 1, leaving 0 for "none said".
    return ++batches_;
}

void RenderScheduler::waitOpened(const std::shared_ptr<RenderJob>& job) {
    std::unique_lock lock(mutex_);
    // This also returns for a finished job, so opened() must be checked before slots is used.
    changed_.wait(lock, [&] { return job->opened() || job->finished; });
}

SlideResult RenderScheduler::take(const std::shared_ptr<RenderJob>& job, std::size_t slot) {
    std::unique_lock lock(mutex_);
    // slots stays empty until the job opens, so before then every slot gets this failure.
    if (slot >= job->slots.size()) {
        return {QImage(), Failure(QStringLiteral("No such slide was rendered."))};
    }
    // With givenUpAt 4, slot 4 turns Ready carrying the reason, and slot 5 wakes here through the
    // second test and gets givenUpBecause.
    changed_.wait(lock, [&] {
        return job->slots[slot].state == RenderJob::SlotState::Ready ||
               (job->givenUpAt && slot > *job->givenUpAt) || job->finished;
    });
    RenderJob::Slot& cell = job->slots[slot];
    // Finished is checked first, so a cancel reports Stopped even for slots past a give-up point.
    if (cell.state != RenderJob::SlotState::Ready && job->finished) {
        return {QImage(),
                Failure(QStringLiteral("The conversion was stopped."), FailureKind::Stopped)};
    }
    if (cell.state != RenderJob::SlotState::Ready) {
        return {QImage(), job->givenUpBecause};
    }
    SlideResult result = std::move(cell.result);
    cell.result = {};
    cell.state = RenderJob::SlotState::Taken;
    held_ -= cell.heldBytes;
    cell.heldBytes = 0;
    job->nextTaken = std::max(job->nextTaken, slot + 1);
    lock.unlock();
    changed_.notify_all();
    return result;
}

void RenderScheduler::dropHeld(RenderJob& job) {
    for (RenderJob::Slot& cell : job.slots) {
        if (cell.state == RenderJob::SlotState::Ready) {
            cell.result = {};
            held_ -= cell.heldBytes;
            cell.heldBytes = 0;
            cell.state = RenderJob::SlotState::Taken;
        }
    }
}

void RenderScheduler::finish(const std::shared_ptr<RenderJob>& job) {
    {
        const std::lock_guard lock(mutex_);
        job->finished = true;
        // Only Ready pictures are dropped here; a slot still being drawn gives its reservation
        // back when render() finds the job finished.
        dropHeld(*job);
        jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
    }
    changed_.notify_all();
}

std::optional<DrawnFonts> RenderScheduler::drawnFonts(const std::shared_ptr<RenderJob>& job) {
    // Finishing first lets its workers reach leave(), where each reportFonts() call lowers
    // fontReportsDue; stopping ends the wait without them.
    finish(job);  // its helpers leave it now, and tell as they go
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job->fontReportsDue == 0 || stopping_; });
    return job->fonts;
}

void RenderScheduler::setInFlight(Worker& worker, PresentationApp* app,
                                  std::shared_ptr<RenderJob> job) {
    worker.inFlight = app;
    worker.inFlightJob = std::move(job);
}

void RenderScheduler::cancel(const std::vector<std::shared_ptr<RenderJob>>& jobs) {
    std::unique_lock lock(mutex_);
    std::unordered_set<const RenderJob*> cancelled;
    for (const auto& job : jobs) {
        job->finished = true;
        dropHeld(*job);
        cancelled.insert(job.get());
    }
    std::erase_if(jobs_, [&](const auto& job) { return cancelled.contains(job.get()); });
    // A helper in the middle of a request for one of them is ended; its worker finds the
    // presentation finished and hands what is left of the helper back. A helper started for
    // one of them is ended too, and so is one started to be warm once no work is left.
    const bool workLeft = !jobs_.empty() || warmWanted_ > 0;
    for (const auto& worker : workers_) {
        if (worker->inFlight && worker->inFlightJob &&
            cancelled.contains(worker->inFlightJob.get())) {
            worker->inFlight->abort();
        }
    }
    abortStarts([&](const Worker& worker) {
        // A start for a presentation is aborted only if that presentation was cancelled. A warm
        // start is aborted only when no work is left.
        return worker.startFor ? cancelled.contains(worker.startFor.get()) : !workLeft;
    });
    lock.unlock();
    changed_.notify_all();
}

void RenderScheduler::endHelpers() {
    {
        std::unique_lock lock(mutex_);
        // endIdle() runs only after every worker has no helper, job, request in flight or start
        // under way, and outside the lock.
        changed_.wait(lock, [&] {
            return std::all_of(workers_.begin(), workers_.end(), [](const auto& worker) {
                return !worker->app && !worker->job && !worker->inFlight && !worker->starting;
            });
        });
    }
    apps_.endIdle();
}

int RenderScheduler::busyHelpers() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(), [](const auto& w) {
        // A worker holding only a warm helper with no job is not counted as busy.
        return w->starting || w->job != nullptr || w->inFlight != nullptr;
    }));
}

qint64 RenderScheduler::peakHeldBytes() const {
    const std::lock_guard lock(mutex_);
    return peakHeld_;
}

RenderState RenderScheduler::state() const {
    // The result refers to jobs_ and does not lock, so it must be read with mutex_ held, as work()
    // does.
    return {jobs_, held_, budget_, warmWanted_, stopping_};
}

}  // namespace dw
