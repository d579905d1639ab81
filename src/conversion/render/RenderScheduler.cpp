/*
 * Runs a fixed set of worker threads that render presentation slides ahead of the conversion
 * asking for them, each worker driving its own presentation application. A conversion submits a
 * RenderJob and then waits for it with waitOpened and take, slot by slot. Workers choose tasks
 * through pick under one mutex: open a waiting job, join an open one, render the next unclaimed
 * slot, or warm an application. The lock is released around every application call. Picture bytes
 * held in slots are counted in held_ against a budget, so rendering does not run far ahead of
 * take(). changed_ is notified after each change a waiter or another worker may act on. Until
 * finish is called, a job stays queued and its untaken pictures stay counted.
 */
#include "conversion/render/RenderScheduler.h"

#include <algorithm>
#include <chrono>

#include <QThread>

#include "conversion/presentation/PresentationApp.h"

namespace dw {

namespace {

using Clock = std::chrono::steady_clock;

// A slide costs about this much before any has been timed.
constexpr std::chrono::duration<double> kGuessedRenderTime{0.08};
// Before any slide of a presentation is rendered, its slides are taken to be this large.
constexpr qint64 kGuessedSlideBytes = qint64{1280} * 720 * 4;
// How often a waiting conversion turns its event loop.
constexpr std::chrono::milliseconds kPumpInterval{10};

// Must be called with a thrown exception. A Failure is kept as it is, a standard exception keeps
// its text, and anything else becomes a generic message.
Failure failureOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& other) {
        return Failure(QString::fromLocal8Bit(other.what()));
    } catch (...) {
        return Failure(QStringLiteral("The presentation application failed."));
    }
}

// Null pictures count 0 bytes, so a failed render holds nothing against the budget.
qint64 bytesOf(const QImage& picture) {
    return picture.isNull() ? 0 : picture.sizeInBytes();
}

}  // namespace

RenderSchedulerOptions RenderSchedulerOptions::withHelpers(int helpers) {
    RenderSchedulerOptions options;
    options.helpers = helpers;
    bool ok = false;
    // A value of 512 gives 536870912 bytes. Text that is not a number, or a value of 0 or below,
    // leaves memoryBudget as it was defaulted.
    const qint64 megabytes = qEnvironmentVariable("DW_RENDER_BUDGET_MB").toLongLong(&ok);
    if (ok && megabytes > 0) {
        options.memoryBudget = megabytes * 1024 * 1024;
    }
    return options;
}

// Each worker's fields are changed by its own thread while it holds mutex_. The one exception is
// app, which is used with the lock dropped.
struct RenderScheduler::Worker {
    std::thread thread;
    std::shared_ptr<RenderJob> job;        // the presentation its application has open
    std::unique_ptr<PresentationApp> app;  // without a job: warm, with no presentation
    // The slot of job claimed with the one rendered last and asked for ahead of it
    // (prepareSlide): this worker renders it next, whatever else there is to do.
    std::optional<std::size_t> ahead;
    // Stops pick from warming this worker again until an Open task clears it.
    bool warmingFailed = false;
};

// A default-constructed Task is Wait, which pick returns when there is nothing to do.
struct RenderScheduler::Task {
    enum class Kind { Wait, Warm, Open, Join, Render };
    Kind kind = Kind::Wait;
    std::shared_ptr<RenderJob> job;
    std::size_t slot = 0;
};

RenderScheduler::RenderScheduler(PresentationAppFactory& apps, RenderSchedulerOptions options)
    : apps_(apps), budget_(options.memoryBudget) {
    // A value of 0 or below means one worker per hardware thread, and never fewer than one.
    const int count =
        options.helpers > 0 ? options.helpers : std::max(1, QThread::idealThreadCount());
    for (int i = 0; i < count; ++i) {
        workers_.push_back(std::make_unique<Worker>());
    }
    for (auto& worker : workers_) {
        // Each thread gets a pointer to its Worker. That pointer stays valid because workers_
        // holds unique_ptrs.
        worker->thread = std::thread([this, w = worker.get()] { work(*w); });
    }
}

RenderScheduler::~RenderScheduler() {
    {
        const std::lock_guard lock(mutex_);
        // Jobs are marked finished so that any render completing after this point discards its
        // picture. Woken workers see stopping_, leave their applications and exit, and join waits
        // for each of them.
        stopping_ = true;
        for (const auto& job : jobs_) {
            job->finished = true;
        }
    }
    changed_.notify_all();
    for (auto& worker : workers_) {
        worker->thread.join();
    }
}

// Asks count workers, clamped to 1..workers_.size(), to start an application. It blocks without
// pumping until that many more warm-ups have ended, whether or not they worked. For example, with
// 4 workers warmUp(10) waits for 4. It returns no failure once any warm-up has ever started an
// application; otherwise it returns the last warm-up failure.
std::optional<Failure> RenderScheduler::warmUp(int count) {
    std::unique_lock lock(mutex_);
    count = std::clamp(count, 1, static_cast<int>(workers_.size()));
    const int target = warmDone_ + count;
    warmWanted_ += count;
    changed_.notify_all();
    changed_.wait(lock, [&] { return warmDone_ >= target; });
    if (warmStarted_ > 0) {
        return std::nullopt;
    }
    return warmFailure_;
}

std::shared_ptr<RenderJob> RenderScheduler::submit(const QString& path, const SlideChoice& choice) {
    auto job = std::make_shared<RenderJob>(path, choice);
    {
        const std::lock_guard lock(mutex_);
        // Jobs queue in submission order. pick treats the front job as the one the conversion is
        // waiting on.
        jobs_.push_back(job);
    }
    changed_.notify_all();
    return job;
}

// With a pump, the lock is dropped every 10 ms to run it, so the pump can call back into the
// scheduler without deadlocking.
void RenderScheduler::waitFor(std::unique_lock<std::mutex>& lock,
                              const std::function<bool()>& ready, const Pump& pump) {
    if (!pump) {
        changed_.wait(lock, ready);
        return;
    }
    // The window keeps answering while the conversion waits.
    while (!changed_.wait_for(lock, kPumpInterval, ready)) {
        lock.unlock();
        pump();
        lock.lock();
    }
}

void RenderScheduler::waitOpened(const std::shared_ptr<RenderJob>& job, const Pump& pump) {
    std::unique_lock lock(mutex_);
    waitFor(
        lock, [&] { return job->opened(); }, pump);
}

SlideResult RenderScheduler::take(const std::shared_ptr<RenderJob>& job, std::size_t slot,
                                  const Pump& pump) {
    std::unique_lock lock(mutex_);
    // Before the job has opened, slots is empty, so every slot ends up here.
    if (slot >= job->slots.size()) {
        return {QImage(), Failure(QStringLiteral("No such slide was rendered."))};
    }
    waitFor(
        lock,
        [&] {
            // The given-up slot itself is made Ready carrying the failure, so it returns as an
            // ordinary result. Only the slots after it fall back on givenUpBecause.
            return job->slots[slot].state == RenderJob::SlotState::Ready ||
                   (job->givenUpAt && slot > *job->givenUpAt);
        },
        pump);
    RenderJob::Slot& cell = job->slots[slot];
    if (cell.state != RenderJob::SlotState::Ready) {
        return {QImage(), job->givenUpBecause};
    }
    // The bytes leave held_ here, which may let a worker blocked by the budget claim again; hence
    // the notify after unlocking.
    SlideResult result = std::move(cell.result);
    cell.result = {};
    cell.state = RenderJob::SlotState::Taken;
    held_ -= cell.heldBytes;
    cell.heldBytes = 0;
    // nextTaken only moves forward, so taking slots out of order never rewinds it.
    job->nextTaken = std::max(job->nextTaken, slot + 1);
    lock.unlock();
    changed_.notify_all();
    return result;
}

bool RenderScheduler::givenUpBy(const std::shared_ptr<RenderJob>& job, std::size_t slot) {
    const std::lock_guard lock(mutex_);
    return job->givenUpAt && *job->givenUpAt <= slot;
}

// The caller holds mutex_. Claimed slots are left alone, and render discards their picture when it
// finds them Taken or the job finished.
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

// After this, pick no longer finds the job in the queue, and renders still in flight see finished
// and drop their result.
void RenderScheduler::finish(const std::shared_ptr<RenderJob>& job) {
    {
        const std::lock_guard lock(mutex_);
        job->finished = true;
        dropHeld(*job);
        jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
    }
    changed_.notify_all();
}

qint64 RenderScheduler::peakHeldBytes() const {
    const std::lock_guard lock(mutex_);
    return peakHeld_;
}

// The size measured at opening gives width*height*4 bytes; for example, 1920x1080 gives 8294400.
// Without that size, it uses the nearest earlier slot still holding bytes, and failing that the
// 1280x720 guess. job.sizes is indexed by slide number minus one and is filled only for stitched
// output.
qint64 RenderScheduler::estimateBytes(const RenderJob& job, std::size_t slot) const {
    const qint32 n = job.slides[slot];
    if (n >= 1 && static_cast<std::size_t>(n) <= job.sizes.size()) {
        const QSize size = job.sizes[static_cast<std::size_t>(n - 1)];
        if (!size.isEmpty()) {
            return qint64{size.width()} * size.height() * 4;
        }
    }
    // i runs from slot-1 down to 0, and the loop is skipped for slot 0.
    for (std::size_t i = slot; i-- > 0;) {
        if (job.slots[i].heldBytes > 0) {
            return job.slots[i].heldBytes;
        }
    }
    return kGuessedSlideBytes;
}

bool RenderScheduler::budgetAllows(const RenderJob& job) const {
    // When nothing is held, any slide goes ahead, so one slide larger than the whole budget still
    // renders.
    if (held_ == 0) {
        return true;
    }
    // The slide the conversion waits for next always goes ahead.
    const bool head =
        !jobs_.empty() && jobs_.front().get() == &job && job.nextUnclaimed == job.nextTaken;
    return head || held_ + estimateBytes(job, job.nextUnclaimed) <= budget_;
}

bool RenderScheduler::worthJoining(const RenderJob& job) const {
    if (!job.hasUnclaimed() || job.joinRefused) {
        return false;
    }
    // A job whose holders all failed or left gets a helper no matter how few slides remain.
    if (job.holders < 1) {
        return true;  // left with slides to render and nobody to render them
    }
    const std::size_t end = job.givenUpAt ? *job.givenUpAt : job.slots.size();
    const auto left = static_cast<int>(end - job.nextUnclaimed);
    // There is no gain while the holders are at least as many as the slides left.
    if (left <= job.holders) {
        return false;
    }
    // For example, 40 slides left at 0.08 s each makes 3.2 s, so joining pays if opening took
    // under 3.2 s.
    const std::chrono::duration<double> perSlide =
        job.rendered > 0 ? job.renderTime / job.rendered : kGuessedRenderTime;
    // Another helper finishes sooner when the slides left take longer than opening it again.
    return perSlide * left > job.openTime;
}

// Called with mutex_ held. It serves, in order: the slot asked for ahead, the next slot of the
// worker's own job if the budget allows, help for the front job, any waiting job to open, any job
// worth joining within budget, and then a warm-up.
RenderScheduler::Task RenderScheduler::pick(Worker& worker) {
    if (stopping_) {
        return {};
    }
    const std::shared_ptr<RenderJob>& current = worker.job;
    if (current && worker.ahead) {
        return {Task::Kind::Render, current, *worker.ahead};
    }
    if (current && current->hasUnclaimed()) {
        if (budgetAllows(*current)) {
            return {Task::Kind::Render, current, current->nextUnclaimed};
        }
        // Memory is full of pictures the conversion has not reached yet: help with the
        // presentation it waits for, or wait.
        const std::shared_ptr<RenderJob>& head = jobs_.empty() ? current : jobs_.front();
        // A waiting front job is opened even though it means leaving the current job with slides
        // unclaimed.
        if (head != current && head->stage == RenderJob::Stage::Waiting) {
            return {Task::Kind::Open, head, 0};
        }
        if (head != current && worthJoining(*head)) {
            return {Task::Kind::Join, head, 0};
        }
        return {};
    }
    // Reached when the worker has no job, or its job has nothing left to claim.
    for (const auto& job : jobs_) {
        if (job->stage == RenderJob::Stage::Waiting) {
            return {Task::Kind::Open, job, 0};
        }
    }
    for (const auto& job : jobs_) {
        if (job != current && worthJoining(*job) && budgetAllows(*job)) {
            return {Task::Kind::Join, job, 0};
        }
    }
    // Nothing to do yet while there is work about (or a warm-up was asked for): start a
    // helper now, so that it is warm when a presentation is worth joining, not started then.
    if (!worker.app && !worker.job && !worker.warmingFailed &&
        (!jobs_.empty() || warmWanted_ > 0)) {
        if (warmWanted_ > 0) {
            // One pending warm-up request is used up per Warm task handed out.
            --warmWanted_;
        }
        return {Task::Kind::Warm, nullptr, 0};
    }
    return {};
}

// The application is created with the lock dropped. The attempt counts in warmDone_ whether or not
// it worked, which is what releases warmUp.
void RenderScheduler::warm(Worker& worker, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::unique_ptr<PresentationApp> app;
    std::optional<Failure> failure;
    try {
        app = apps_.create(kPresentationClassName);
    } catch (...) {
        failure = failureOf(std::current_exception());  // the presentations report it too
    }
    lock.lock();
    // A failed attempt leaves app null and marks the worker, so it is not warmed again in a loop.
    worker.warmingFailed = !app;
    worker.app = std::move(app);
    ++warmDone_;
    if (failure) {
        warmFailure_ = failure;
    } else {
        ++warmStarted_;
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
}

// Called with the lock held. The lock is dropped around close and quit, so other workers run
// meanwhile and the job's holder count has already dropped by then.
void RenderScheduler::leave(Worker& worker, std::unique_lock<std::mutex>& lock) {
    worker.ahead.reset();
    if (worker.job) {
        --worker.job->holders;
        worker.job.reset();
    }
    std::unique_ptr<PresentationApp> app = std::move(worker.app);
    if (!app) {
        return;
    }
    lock.unlock();
    try {
        if (app->hasPresentation()) {
            app->close();
        }
        app->quit();
    } catch (...) {
        // The application goes either way.
    }
    app.reset();
    lock.lock();
}

// The first opener (join false) also reads the slide count, the slide sizes when stitching, and
// the hidden slides, and from these it builds the job's slide and slot lists. A joiner only opens
// the file.
void RenderScheduler::open(Worker& worker, const std::shared_ptr<RenderJob>& job, bool join,
                           std::unique_lock<std::mutex>& lock) {
    // Claimed before the lock is let go (leaving the last presentation lets it go), so no
    // other helper opens it too or joins before this one is counted.
    if (!join) {
        job->stage = RenderJob::Stage::Opening;
    }
    ++job->holders;
    // A warm application with no presentation serves at once; another is closed and handed
    // back, and the pool gives one.
    std::unique_ptr<PresentationApp> app;
    // A warm application is reused only when it belongs to no job; otherwise the current one is
    // quit first.
    if (worker.app && !worker.job) {
        app = std::move(worker.app);
    } else {
        leave(worker, lock);
    }
    lock.unlock();

    std::optional<Failure> createFailure;
    std::optional<Failure> openFailure;
    qint32 count = 0;
    std::vector<QSize> sizes;
    std::vector<qint32> hidden;
    QString name;
    if (!app) {
        try {
            app = apps_.create(kPresentationClassName);
        } catch (...) {
            createFailure = failureOf(std::current_exception());
        }
    }
    // Only opening counts towards the cost of another helper joining: the helpers are warm by
    // the time they would.
    const Clock::time_point start = Clock::now();
    if (app) {
        try {
            app->setVisible(true);
            name = app->defaultProperty();
            app->open(job->path);
            if (!join) {
                count = app->slideCount();
                if (job->choice.stitched) {
                    sizes.resize(static_cast<std::size_t>(std::max(0, count)));
                    // Sizes are read only up to slide 32767, the largest qint16. Later entries
                    // stay empty, and estimateBytes falls back for them.
                    for (qint32 n = 1; n <= count && n <= 32767; ++n) {
                        sizes[static_cast<std::size_t>(n - 1)] =
                            job->choice.pictureSize(app->slideSize(static_cast<qint16>(n)));
                    }
                }
                if (job->choice.skipHidden) {
                    const QList<qint32> list = app->hiddenSlides();
                    hidden.assign(list.begin(), list.end());
                }
            }
        } catch (...) {
            openFailure = failureOf(std::current_exception());
        }
    }
    const auto took = Clock::now() - start;

    lock.lock();
    // Success requires an application, no creation failure and no open failure.
    const bool ok = app && !createFailure && !openFailure;
    if (ok) {
        worker.app = std::move(app);
        worker.job = job;
        job->openTime = std::max<std::chrono::duration<double>>(job->openTime, took);
    } else {
        --job->holders;
        if (join) {
            // A refused join stops worthJoining from offering this job again.
            job->joinRefused = true;
        }
    }
    // Only the first opener publishes. The stage becomes Open whether it worked or not, so the job
    // is never opened a second time.
    if (!join) {
        job->createFailure = createFailure;
        job->openFailure = openFailure;
        job->applicationName = name;
        if (ok) {
            job->count = count;
            job->sizes = std::move(sizes);
            job->chosen = job->choice.chosenOf(count, hidden);
            job->slides = job->choice.toRender(job->chosen, job->sizes);
            job->slots.resize(job->slides.size());
        }
        job->stage = RenderJob::Stage::Open;
    }
    // An application that could not open the file is quit through leave, not kept warm.
    if (!ok && app) {
        worker.app = std::move(app);  // closed and handed back by leave()
        leave(worker, lock);
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
}

// The caller holds the lock. The estimate enters held_ at claim time, so other workers' budget
// checks see memory about to be used, and render swaps it for the real size. nextUnclaimed becomes
// slot + 1, so slot is expected to be the next unclaimed one.
void RenderScheduler::claim(RenderJob& job, std::size_t slot) {
    RenderJob::Slot& claimed = job.slots[slot];
    claimed.state = RenderJob::SlotState::Claimed;
    claimed.heldBytes = estimateBytes(job, slot);
    held_ += claimed.heldBytes;
    job.nextUnclaimed = slot + 1;
}

void RenderScheduler::render(Worker& worker, const std::shared_ptr<RenderJob>& job,
                             std::size_t slot, std::unique_lock<std::mutex>& lock) {
    if (worker.ahead == slot) {
        worker.ahead.reset();  // claimed already, with the slot before it
    } else {
        claim(*job, slot);
    }
    // The next slide is claimed too and asked for ahead, so that the helper draws it while
    // this one's picture comes over and is stored, instead of waiting for its next request.
    if (job->hasUnclaimed() && job->nextUnclaimed == slot + 1 && budgetAllows(*job)) {
        claim(*job, slot + 1);
        worker.ahead = slot + 1;
    }
    const qint32 n = job->slides[slot];
    const std::optional<qint32> next =
        worker.ahead ? std::optional<qint32>(job->slides[*worker.ahead]) : std::nullopt;
    lock.unlock();

    SlideResult result;
    const Clock::time_point start = Clock::now();
    try {
        worker.app->prepareSlide(static_cast<qint16>(n), job->choice.size);
        if (next) {
            worker.app->prepareSlide(static_cast<qint16>(*next), job->choice.size);
        }
        result.picture = worker.app->exportSlideAtSize(static_cast<qint16>(n), job->choice.size);
    } catch (...) {
        result.failure = failureOf(std::current_exception());
    }
    const auto took = Clock::now() - start;
    // A failure counts as a loss only when the application no longer has the presentation; other
    // failures stay with the slot as its result.
    const bool lost = result.failure && !worker.app->hasPresentation();

    lock.lock();
    RenderJob::Slot& cell = job->slots[slot];
    held_ -= cell.heldBytes;
    cell.heldBytes = 0;
    // The picture is kept only if the job is not finished, the slot is still Claimed rather than
    // released by dropHeld or a give-up, and the slot lies before the given-up point.
    const bool wanted = !job->finished && cell.state == RenderJob::SlotState::Claimed &&
                        !(job->givenUpAt && slot >= *job->givenUpAt);
    if (wanted) {
        cell.heldBytes = bytesOf(result.picture);
        held_ += cell.heldBytes;
        peakHeld_ = std::max(peakHeld_, held_);
        cell.result = std::move(result);
        cell.state = RenderJob::SlotState::Ready;
    } else if (cell.state == RenderJob::SlotState::Claimed) {
        cell.state = RenderJob::SlotState::Taken;
    }
    // Renders that lost the presentation are left out of the timing, so the per-slide average used
    // by worthJoining stays steady.
    if (!lost) {
        job->renderTime += took;
        ++job->rendered;
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    if (lost) {
        reopenAfterLoss(worker, job, slot, lock);
    }
}

// If the same application can reopen the file, the worker carries on with the job. If it cannot,
// the slot after the lost one becomes Ready with the failure, and later Ready pictures are
// dropped. For example, a loss at slot 3 of 10 puts the failure in slot 4, and take on slots 5 to
// 9 returns it at once.
void RenderScheduler::reopenAfterLoss(Worker& worker, const std::shared_ptr<RenderJob>& job,
                                      std::size_t slot, std::unique_lock<std::mutex>& lock) {
    if (!job->hasUnclaimed() && !worker.ahead) {
        leave(worker, lock);  // nothing left for this helper here
        return;
    }
    lock.unlock();
    std::optional<Failure> failure;
    try {
        worker.app->open(job->path);  // a fresh helper takes over
    } catch (...) {
        failure = failureOf(std::current_exception());
    }
    lock.lock();
    if (!failure) {
        return;
    }
    // Given up from the next slide on: that slide carries the reason, nothing after it comes.
    const std::size_t at = slot + 1;
    // Skipped when the lost slot was the last one or an earlier give-up already covers this point.
    if (at < job->slots.size() && !(job->givenUpAt && *job->givenUpAt <= at)) {
        RenderJob::Slot& cell = job->slots[at];
        held_ -= cell.heldBytes;
        cell.heldBytes = 0;
        cell.result = {QImage(), failure};
        cell.state = RenderJob::SlotState::Ready;
        job->givenUpAt = at;
        job->givenUpBecause = failure;
        for (std::size_t i = at + 1; i < job->slots.size(); ++i) {
            RenderJob::Slot& later = job->slots[i];
            if (later.state == RenderJob::SlotState::Ready) {
                held_ -= later.heldBytes;
                later.heldBytes = 0;
                later.result = {};
                later.state = RenderJob::SlotState::Taken;
            }
        }
    }
    leave(worker, lock);
    lock.unlock();
    changed_.notify_all();
    lock.lock();
}

void RenderScheduler::work(Worker& worker) {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Task task = pick(worker);
        switch (task.kind) {
            case Task::Kind::Wait:
                // With nothing left to claim in its job, or with a warm application and no jobs
                // queued, the worker quits its application instead of sleeping, then picks again.
                if ((worker.job && !worker.job->hasUnclaimed()) ||
                    (!worker.job && worker.app && jobs_.empty())) {
                    leave(worker, lock);  // hand the helper back while there is nothing to do
                    continue;
                }
                changed_.wait(lock);
                break;
            case Task::Kind::Warm:
                warm(worker, lock);
                break;
            case Task::Kind::Open:
                // An Open task clears warmingFailed, so a worker whose warm-up failed may be
                // warmed again later.
                worker.warmingFailed = false;
                open(worker, task.job, false, lock);
                break;
            case Task::Kind::Join:
                open(worker, task.job, true, lock);
                break;
            case Task::Kind::Render:
                render(worker, task.job, task.slot, lock);
                break;
        }
    }
    // On stop, the worker quits its application before the thread ends, so the destructor's join
    // waits for that.
    leave(worker, lock);
}

}  // namespace dw
