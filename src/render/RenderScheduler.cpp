#include "render/RenderScheduler.h"

#include <algorithm>
#include <chrono>

#include "helpers/ApplicationLoss.h"
#include "helpers/MachineShare.h"
#include "helpers/PresentationApp.h"
#include "report/CaughtFailure.h"

namespace dw {

namespace {

using Clock = std::chrono::steady_clock;

// A slide costs about this much before any has been timed.
constexpr std::chrono::duration<double> kGuessedRenderTime{0.08};
// Before any slide of a presentation is rendered, its slides are taken to be this large.
constexpr qint64 kGuessedSlideBytes = qint64{1280} * 720 * 4;

qint64 bytesOf(const QImage& picture) {
    return picture.isNull() ? 0 : picture.sizeInBytes();
}

template <typename Loss>
bool is(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Loss&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The slides a presentation loses from slot at on, for the one line that says so.
QString slidesFrom(const RenderJob& job, std::size_t at) {
    const std::size_t count = job.slots.size() - at;
    if (count == 1) {
        return QStringLiteral("slide %1").arg(job.slides[at]);
    }
    return QStringLiteral("%1 slides from slide %2 on").arg(count).arg(job.slides[at]);
}

Failure changedWhileConverted(const QString& path) {
    return Failure(
        QStringLiteral("The file \"%1\" changed while it was being converted.").arg(path),
        FailureKind::Unreadable);
}

QString withoutFullStop(QString text) {
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

RenderSchedulerOptions RenderSchedulerOptions::withHelpers(int helpers) {
    RenderSchedulerOptions options;
    options.helpers = helpers;
    bool ok = false;
    const qint64 megabytes = qEnvironmentVariable("DW_RENDER_BUDGET_MB").toLongLong(&ok);
    if (ok && megabytes > 0) {
        options.memoryBudget = megabytes * 1024 * 1024;
    }
    return options;
}

struct RenderScheduler::Worker {
    std::thread thread;
    // The application a request of this worker's waits on now, so that a cancel can end it.
    PresentationApp* inFlight = nullptr;
    std::shared_ptr<RenderJob> inFlightJob;  // the presentation it is for (none: handing back)
    bool starting = false;                   // a helper is being started for it
    std::shared_ptr<RenderJob> job;          // the presentation its application has open
    std::unique_ptr<PresentationApp> app;    // without a job: warm, with no presentation
    // The slot of job claimed with the one rendered last and asked for ahead of it
    // (prepareSlide): this worker renders it next, whatever else there is to do.
    std::optional<std::size_t> ahead;
    // It rendered slides of job: it tells the job which fonts drew them when it leaves it.
    bool fontsDue = false;
    bool warmingFailed = false;
};

struct RenderScheduler::Task {
    enum class Kind { Wait, Warm, Open, Join, Render };
    Kind kind = Kind::Wait;
    std::shared_ptr<RenderJob> job;
    std::size_t slot = 0;
};

RenderScheduler::RenderScheduler(PresentationAppFactory& apps, RenderSchedulerOptions options)
    : apps_(apps), budget_(options.memoryBudget) {
    const int count = options.helpers > 0 ? options.helpers : defaultHelperCount();
    for (int i = 0; i < count; ++i) {
        workers_.push_back(std::make_unique<Worker>());
    }
    for (auto& worker : workers_) {
        worker->thread = std::thread([this, w = worker.get()] { work(*w); });
    }
}

RenderScheduler::~RenderScheduler() {
    {
        const std::lock_guard lock(mutex_);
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
        jobs_.push_back(job);
    }
    changed_.notify_all();
    return job;
}

void RenderScheduler::waitOpened(const std::shared_ptr<RenderJob>& job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job->opened() || job->finished; });
}

SlideResult RenderScheduler::take(const std::shared_ptr<RenderJob>& job, std::size_t slot) {
    std::unique_lock lock(mutex_);
    if (slot >= job->slots.size()) {
        return {QImage(), Failure(QStringLiteral("No such slide was rendered."))};
    }
    changed_.wait(lock, [&] {
        return job->slots[slot].state == RenderJob::SlotState::Ready ||
               (job->givenUpAt && slot > *job->givenUpAt) || job->finished;
    });
    RenderJob::Slot& cell = job->slots[slot];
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
        dropHeld(*job);
        jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
    }
    changed_.notify_all();
}

std::optional<DrawnFonts> RenderScheduler::drawnFonts(const std::shared_ptr<RenderJob>& job) {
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
    for (const auto& job : jobs) {
        job->finished = true;
        dropHeld(*job);
        jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
    }
    // A helper in the middle of a request for one of them is ended; its worker finds the
    // presentation finished and hands what is left of the helper back.
    for (const auto& worker : workers_) {
        if (worker->inFlight && worker->inFlightJob &&
            std::find(jobs.begin(), jobs.end(), worker->inFlightJob) != jobs.end()) {
            worker->inFlight->abort();
        }
    }
    lock.unlock();
    changed_.notify_all();
}

void RenderScheduler::endHelpers() {
    {
        std::unique_lock lock(mutex_);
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
        return w->starting || w->job != nullptr || w->inFlight != nullptr;
    }));
}

qint64 RenderScheduler::peakHeldBytes() const {
    const std::lock_guard lock(mutex_);
    return peakHeld_;
}

qint64 RenderScheduler::estimateBytes(const RenderJob& job, std::size_t slot) const {
    const qint32 n = job.slides[slot];
    if (n >= 1 && static_cast<std::size_t>(n) <= job.sizes.size()) {
        const QSize size = job.sizes[static_cast<std::size_t>(n - 1)];
        if (!size.isEmpty()) {
            return qint64{size.width()} * size.height() * 4;
        }
    }
    for (std::size_t i = slot; i-- > 0;) {
        if (job.slots[i].heldBytes > 0) {
            return job.slots[i].heldBytes;
        }
    }
    return kGuessedSlideBytes;
}

bool RenderScheduler::budgetAllows(const RenderJob& job) const {
    if (held_ == 0) {
        return true;
    }
    // The slide the conversion waits for next always goes ahead.
    const bool head =
        !jobs_.empty() && jobs_.front().get() == &job && job.nextSlot() == job.nextTaken;
    return head || held_ + estimateBytes(job, job.nextSlot()) <= budget_;
}

bool RenderScheduler::worthJoining(const RenderJob& job) const {
    if (!job.hasUnclaimed() || job.joinRefused) {
        return false;
    }
    if (job.holders < 1) {
        return true;  // left with slides to render and nobody to render them
    }
    const std::size_t end = job.givenUpAt ? *job.givenUpAt : job.slots.size();
    const auto left = static_cast<int>(end - job.nextUnclaimed + job.released.size());
    if (left <= job.holders) {
        return false;
    }
    const std::chrono::duration<double> perSlide =
        job.rendered > 0 ? job.renderTime / job.rendered : kGuessedRenderTime;
    // Another helper finishes sooner when the slides left take longer than opening it again.
    return perSlide * left > job.openTime;
}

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
            return {Task::Kind::Render, current, current->nextSlot()};
        }
        // Memory is full of pictures the conversion has not reached yet: help with the
        // presentation it waits for, or wait.
        const std::shared_ptr<RenderJob>& head = jobs_.empty() ? current : jobs_.front();
        if (head != current && head->stage == RenderJob::Stage::Waiting) {
            return {Task::Kind::Open, head, 0};
        }
        if (head != current && worthJoining(*head)) {
            return {Task::Kind::Join, head, 0};
        }
        return {};
    }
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
            --warmWanted_;
        }
        return {Task::Kind::Warm, nullptr, 0};
    }
    return {};
}

void RenderScheduler::warm(Worker& worker, std::unique_lock<std::mutex>& lock) {
    worker.starting = true;
    lock.unlock();
    std::unique_ptr<PresentationApp> app;
    std::optional<Failure> failure;
    try {
        app = apps_.create(kPresentationClassName);
    } catch (...) {
        failure = caughtFailure(std::current_exception());  // the presentations report it too
    }
    lock.lock();
    worker.starting = false;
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

void RenderScheduler::leave(Worker& worker, std::unique_lock<std::mutex>& lock) {
    if (worker.ahead && worker.job) {
        // Asked for ahead and never rendered: another helper of the presentation takes it.
        RenderJob& job = *worker.job;
        RenderJob::Slot& cell = job.slots[*worker.ahead];
        if (cell.state == RenderJob::SlotState::Claimed) {
            held_ -= cell.heldBytes;
            cell.heldBytes = 0;
            cell.state = RenderJob::SlotState::Unclaimed;
            if (!job.finished && !(job.givenUpAt && *worker.ahead >= *job.givenUpAt)) {
                job.released.push_back(*worker.ahead);
            }
        }
    }
    worker.ahead.reset();
    // The job waits for this worker to say which fonts drew the slides it rendered.
    std::shared_ptr<RenderJob> tellFonts = worker.fontsDue ? worker.job : nullptr;
    worker.fontsDue = false;
    if (worker.job) {
        --worker.job->holders;
        worker.job.reset();
    }
    std::unique_ptr<PresentationApp> app = std::move(worker.app);
    if (!app) {
        if (tellFonts) {
            --tellFonts->fontReportsDue;  // its application is gone, and what it knew
        }
        changed_.notify_all();  // endHelpers() may be waiting for this worker
        return;
    }
    setInFlight(worker, app.get());
    const bool askFonts = tellFonts && !stopping_;
    lock.unlock();
    if (tellFonts) {
        reportFonts(*tellFonts, askFonts ? app.get() : nullptr, lock);
    }
    try {
        if (app->hasPresentation()) {
            app->close();
        }
        app->quit();
    } catch (...) {
        // The application goes either way.
    }
    lock.lock();
    setInFlight(worker, nullptr);  // before it goes: a cancel may reach for it until then
    lock.unlock();
    app.reset();
    lock.lock();
    changed_.notify_all();
}

void RenderScheduler::reportFonts(RenderJob& job, PresentationApp* app,
                                  std::unique_lock<std::mutex>& lock) {
    std::optional<DrawnFonts> fonts;
    try {
        if (app && app->hasPresentation()) {
            fonts = app->drawnFonts();
        }
    } catch (...) {
        // It could not tell; the conversion goes on without it.
    }
    lock.lock();
    if (fonts) {
        if (!job.fonts) {
            job.fonts.emplace();
        }
        job.fonts->add(*fonts);
    }
    --job.fontReportsDue;
    lock.unlock();
    changed_.notify_all();
}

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
    if (worker.app && !worker.job) {
        app = std::move(worker.app);
    } else {
        leave(worker, lock);
    }
    std::shared_ptr<const DeckSnapshot> deck = job->deck;
    lock.unlock();

    std::optional<Failure> createFailure;
    std::optional<Failure> openFailure;
    // The first helper opens the file for every helper of the presentation; one that joins
    // reads what the first one read, and does not join a file that has changed since.
    if (!deck) {
        deck = std::make_shared<DeckSnapshot>(job->path);
    }
    const bool changedBefore = join && deck->changed();
    if (changedBefore) {
        openFailure = changedWhileConverted(job->path);
    }
    qint32 count = 0;
    std::vector<QSize> sizes;
    std::vector<qint32> hidden;
    QString name;
    if (!app) {
        try {
            app = apps_.create(kPresentationClassName);
        } catch (...) {
            createFailure = caughtFailure(std::current_exception());
        }
    }
    // Only opening counts towards the cost of another helper joining: the helpers are warm by
    // the time they would. A helper lost while it opens (killed, crashed, found stopped) gets
    // one fresh successor before the presentation fails; a presentation that fails by itself,
    // keeps its helper stuck, or needs more memory than allowed, does not. A helper that joins
    // only helps: it does not retry.
    if (app) {
        lock.lock();
        setInFlight(worker, app.get(), job);
        const bool cancelled = job->finished;
        lock.unlock();
        if (cancelled) {
            app->abort();
        }
    }
    Clock::duration took{};
    for (int attempt = 1; app && !changedBefore && attempt <= (join ? 1 : 2); ++attempt) {
        const Clock::time_point start = Clock::now();
        try {
            app->setVisible(true);
            name = app->defaultProperty();
            app->openFrom(job->path, deck->descriptor());
            if (!join) {
                count = app->slideCount();
                if (job->choice.stitched) {
                    sizes.assign(static_cast<std::size_t>(std::max(0, count)), QSize());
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
            openFailure.reset();
            took = Clock::now() - start;
            // Rewritten since the first helper read it: this one may have read another deck.
            if (join && deck->changed()) {
                openFailure = changedWhileConverted(job->path);
            }
            break;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            openFailure = caughtFailure(error);
            if (!is<ApplicationLost>(error)) {
                break;
            }
        }
    }

    lock.lock();
    setInFlight(worker, nullptr);
    const bool ok = app && !createFailure && !openFailure;
    if (!join) {
        job->deck = deck;
    }
    if (ok) {
        worker.app = std::move(app);
        worker.job = job;
        job->openTime = std::max<std::chrono::duration<double>>(job->openTime, took);
    } else {
        --job->holders;
        if (join) {
            job->joinRefused = true;
            // The helper that had it was lost and left it to this one, which could not open
            // it either: nobody is left to render the rest.
            if (job->holders < 1 && job->hasUnclaimed() && openFailure) {
                giveUpAfterLoss(*job, job->firstUnclaimed(), *openFailure);
            }
        }
    }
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
    if (!ok && app) {
        worker.app = std::move(app);  // closed and handed back by leave()
        leave(worker, lock);
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
}

void RenderScheduler::claim(RenderJob& job, std::size_t slot) {
    RenderJob::Slot& claimed = job.slots[slot];
    claimed.state = RenderJob::SlotState::Claimed;
    claimed.heldBytes = estimateBytes(job, slot);
    held_ += claimed.heldBytes;
    if (slot >= job.nextUnclaimed) {
        job.nextUnclaimed = slot + 1;
    } else {
        std::erase(job.released, slot);
    }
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
    if (job->hasFresh() && job->nextUnclaimed == slot + 1 && budgetAllows(*job)) {
        claim(*job, slot + 1);
        worker.ahead = slot + 1;
    }
    if (!worker.fontsDue) {
        worker.fontsDue = true;
        ++job->fontReportsDue;
    }
    const qint32 n = job->slides[slot];
    // The slide asked for ahead, if any (0: none).
    const qint32 next = worker.ahead ? job->slides[*worker.ahead] : 0;
    setInFlight(worker, worker.app.get(), job);
    lock.unlock();

    SlideResult result;
    bool outgrown = false;
    const Clock::time_point start = Clock::now();
    try {
        // The size asked of each slide (at a resolution: from the slide's own), before any
        // slide is asked for, so that no other request comes between those sent ahead.
        const auto sizeOf = [&](qint16 slide) {
            return job->choice.dpi > 0 ? job->choice.sizeToAsk(worker.app->slideSize(slide))
                                       : job->choice.size;
        };
        const auto slide = static_cast<qint16>(n);
        const QSize size = sizeOf(slide);
        const QSize nextSize = next > 0 ? sizeOf(static_cast<qint16>(next)) : QSize();
        worker.app->prepareSlide(slide, size);
        if (next > 0) {
            worker.app->prepareSlide(static_cast<qint16>(next), nextSize);
        }
        result.picture = worker.app->exportSlideAtSize(slide, size);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        result.failure = caughtFailure(error);
        outgrown = is<ApplicationOutgrown>(error);
    }
    const auto took = Clock::now() - start;
    const bool lost = result.failure && !worker.app->hasPresentation();
    const Failure outgrownBecause = outgrown ? *result.failure : Failure(QString());
    const bool tooLarge = result.failure && result.failure->number() == kErrPictureTooLarge;
    const Failure tooLargeBecause = tooLarge ? *result.failure : Failure(QString());

    lock.lock();
    setInFlight(worker, nullptr);
    RenderJob::Slot& cell = job->slots[slot];
    held_ -= cell.heldBytes;
    cell.heldBytes = 0;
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
    if (!lost) {
        job->renderTime += took;
        ++job->rendered;
    }
    // A presentation that needs more memory than a helper may have, or pictures larger at
    // the size asked than can be handed over: every later slide would end the same way (and
    // cost a fresh helper), so the rest is given up in the one report.
    if ((outgrown || tooLarge) && wanted) {
        const Failure& why = outgrown ? outgrownBecause : tooLargeBecause;
        giveUp(*job, slot,
               why.reworded(why.description() +
                            QStringLiteral(" The rest of the presentation is given up (%1).")
                                .arg(slidesFrom(*job, slot))));
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    if (outgrown) {
        leave(worker, lock);
    } else if (lost) {
        reopenAfterLoss(worker, job, slot, lock);
    }
}

void RenderScheduler::giveUp(RenderJob& job, std::size_t at, const Failure& why) {
    if (at >= job.slots.size() || (job.givenUpAt && *job.givenUpAt <= at)) {
        return;
    }
    // That slot carries the reason, nothing after it comes.
    RenderJob::Slot& cell = job.slots[at];
    held_ -= cell.heldBytes;
    cell.heldBytes = 0;
    cell.result = {QImage(), why};
    cell.state = RenderJob::SlotState::Ready;
    job.givenUpAt = at;
    job.givenUpBecause = why;
    std::erase_if(job.released, [&](std::size_t slot) { return slot >= at; });
    for (std::size_t i = at + 1; i < job.slots.size(); ++i) {
        RenderJob::Slot& later = job.slots[i];
        if (later.state == RenderJob::SlotState::Ready) {
            held_ -= later.heldBytes;
            later.heldBytes = 0;
            later.result = {};
            later.state = RenderJob::SlotState::Taken;
        }
    }
}

void RenderScheduler::giveUpAfterLoss(RenderJob& job, std::size_t at, const Failure& why) {
    giveUp(job, at,
           Failure(QStringLiteral("The presentation could not be opened again after the "
                                  "presentation application was lost (%1). The rest of it "
                                  "is given up (%2).")
                       .arg(withoutFullStop(why.description()),
                            at < job.slots.size() ? slidesFrom(job, at) : QString()),
                   FailureKind::HelperLost, why.number())
               .setDetail(why.detail()));
}

void RenderScheduler::reopenAfterLoss(Worker& worker, const std::shared_ptr<RenderJob>& job,
                                      std::size_t slot, std::unique_lock<std::mutex>& lock) {
    if (!job->hasUnclaimed() && !worker.ahead) {
        leave(worker, lock);  // nothing left for this helper here
        return;
    }
    const std::shared_ptr<const DeckSnapshot> deck = job->deck;
    setInFlight(worker, worker.app.get(), job);
    lock.unlock();
    // A fresh helper takes over, with the file the others read, unless it has changed since;
    // one lost while it opens gets a successor of its own.
    std::optional<Failure> failure = changedWhileConverted(job->path);  // until it opens
    for (int attempt = 1; !deck->changed() && attempt <= 2; ++attempt) {
        try {
            worker.app->openFrom(job->path, deck->descriptor());
            failure.reset();
            if (deck->changed()) {
                failure = changedWhileConverted(job->path);
            }
            break;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            failure = caughtFailure(error);
            if (!is<ApplicationLost>(error)) {
                break;
            }
        }
    }
    lock.lock();
    setInFlight(worker, nullptr);
    if (!failure) {
        return;
    }
    // Other helpers that have it open go on with it; the last one gives up the rest, from the
    // slide after the one that was lost, in one line that says why.
    if (job->holders <= 1) {
        giveUpAfterLoss(*job, slot + 1, *failure);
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
    leave(worker, lock);
}

}  // namespace dw
