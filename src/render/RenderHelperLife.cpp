#include <algorithm>
#include <chrono>

#include "helpers/ApplicationLoss.h"
#include "helpers/DeckSnapshot.h"
#include "helpers/PresentationApp.h"
#include "render/OpenAttempts.h"
#include "render/RenderScheduler.h"
#include "render/SchedulerWorker.h"
#include "report/CaughtFailure.h"

// A helper's life in the render scheduler: the loop of its thread, and each step it is
// assigned (start, open, render, leave).
namespace dw {

namespace {

using Clock = std::chrono::steady_clock;

qint64 bytesOf(const QImage& picture) {
    return picture.isNull() ? 0 : picture.sizeInBytes();
}

}  // namespace

// What a helper learnt while it opened a presentation (unlocked), for settleOpen.
struct OpenedDeck {
    std::shared_ptr<const DeckSnapshot> deck;
    std::optional<Failure> createFailure;  // no application could be had
    std::optional<Failure> openFailure;    // it did not open
    qint32 count = 0;
    std::vector<QSize> sizes;
    std::vector<qint32> hidden;
    QString name;
    std::chrono::steady_clock::duration took{};
};

namespace {

// The requests that open job's presentation in app, and, for the helper that opens it first,
// read its slide count, the sizes of a stitched choice and the hidden slides.
void openAndRead(PresentationApp& app, const RenderJob& job, bool join, OpenedDeck& opened) {
    app.setVisible(true);
    opened.name = app.defaultProperty();
    app.openFrom(job.path, opened.deck->descriptor());
    if (join) {
        return;
    }
    const qint32 count = app.slideCount();
    opened.count = count;
    if (job.choice.stitched) {
        opened.sizes.assign(static_cast<std::size_t>(std::max(0, count)), QSize());
        for (qint32 n = 1; n <= count && n <= 32767; ++n) {
            opened.sizes[static_cast<std::size_t>(n - 1)] =
                job.choice.pictureSize(app.slideSize(static_cast<qint16>(n)));
        }
    }
    if (job.choice.skipHidden) {
        const QList<qint32> list = app.hiddenSlides();
        opened.hidden.assign(list.begin(), list.end());
    }
}

// One slide drawn by a helper: the picture or why not, and what the failure says of the rest.
struct DrawnSlide {
    SlideResult result;
    std::chrono::steady_clock::duration took{};
    bool lost = false;      // the helper died with the presentation
    bool outgrown = false;  // it needed more memory than a helper may have
    bool tooLarge = false;  // larger at the size asked than can be handed over
};

// Draws slide n in app, asking for next (0: none) ahead of its picture.
DrawnSlide draw(PresentationApp& app, const SlideChoice& choice, qint32 n, qint32 next) {
    DrawnSlide drawn;
    const Clock::time_point start = Clock::now();
    try {
        // The size asked of each slide (at a resolution: from the slide's own), before any
        // slide is asked for, so that no other request comes between those sent ahead.
        const auto sizeOf = [&](qint16 slide) {
            return choice.dpi > 0 ? choice.sizeToAsk(app.slideSize(slide)) : choice.size;
        };
        const auto slide = static_cast<qint16>(n);
        const QSize size = sizeOf(slide);
        const QSize nextSize = next > 0 ? sizeOf(static_cast<qint16>(next)) : QSize();
        app.prepareSlide(slide, size);
        if (next > 0) {
            app.prepareSlide(static_cast<qint16>(next), nextSize);
        }
        drawn.result.picture = app.exportSlideAtSize(slide, size);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        drawn.result.failure = caughtFailure(error);
        try {
            std::rethrow_exception(error);
        } catch (const ApplicationOutgrown&) {
            drawn.outgrown = true;
        } catch (...) {
        }
    }
    drawn.took = Clock::now() - start;
    drawn.lost = drawn.result.failure && !app.hasPresentation();
    drawn.tooLarge = drawn.result.failure && drawn.result.failure->number() == kErrPictureTooLarge;
    return drawn;
}

}  // namespace

void RenderScheduler::work(Worker& worker) {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Assignment task = chooseNext(state(), worker.seen());
        switch (task.kind) {
            case Assignment::Kind::Wait:
                if ((worker.job && worker.job->opened() && !worker.job->hasUnclaimed()) ||
                    (!worker.job && worker.app && jobs_.empty())) {
                    leave(worker, lock);  // hand the helper back while there is nothing to do
                    continue;
                }
                changed_.wait(lock);
                break;
            case Assignment::Kind::Warm:
                warmWanted_ = std::max(0, warmWanted_ - 1);
                warm(worker, lock);
                break;
            case Assignment::Kind::Open:
                worker.warmingFailed = false;
                open(worker, task.job, false, lock);
                break;
            case Assignment::Kind::Join:
                open(worker, task.job, true, lock);
                break;
            case Assignment::Kind::Render:
                render(worker, task.job, task.slot, lock);
                break;
        }
    }
    leave(worker, lock);
}

std::unique_ptr<PresentationApp> RenderScheduler::startApp(Worker& worker,
                                                           const std::shared_ptr<RenderJob>& job,
                                                           std::optional<Failure>& failure,
                                                           Lock& lock) {
    // A cancel or the scheduler's end aborts the start through the worker, so that nobody
    // waits for a helper that is no longer wanted.
    StartAbort abort;
    worker.starting = true;
    worker.startAbort = &abort;
    worker.startFor = job;
    if ((job && job->finished) || stopping_) {
        abort.abort();
    }
    lock.unlock();
    std::unique_ptr<PresentationApp> app;
    try {
        app = apps_.createAbortable(kPresentationClassName, abort);
    } catch (...) {
        failure = caughtFailure(std::current_exception());
    }
    lock.lock();
    worker.starting = false;
    worker.startAbort = nullptr;
    worker.startFor.reset();
    return app;
}

void RenderScheduler::warm(Worker& worker, std::unique_lock<std::mutex>& lock) {
    std::optional<Failure> failure;  // the presentations report it too
    std::unique_ptr<PresentationApp> app = startApp(worker, nullptr, failure, lock);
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

std::unique_ptr<PresentationApp> RenderScheduler::appToOpenWith(Worker& worker, Lock& lock) {
    // A warm application with no presentation serves at once; another is closed and handed
    // back, and the pool gives one.
    if (worker.app && !worker.job) {
        return std::move(worker.app);
    }
    leave(worker, lock);
    return nullptr;
}

void RenderScheduler::open(Worker& worker, const std::shared_ptr<RenderJob>& job, bool join,
                           Lock& lock) {
    // Claimed before the lock is let go (leaving the last presentation lets it go), so no
    // other helper opens it too or joins before this one is counted.
    if (!join) {
        job->stage = RenderJob::Stage::Opening;
    }
    ++job->holders;
    std::unique_ptr<PresentationApp> app = appToOpenWith(worker, lock);
    OpenedDeck opened;
    opened.deck = job->deck;
    if (!app) {
        app = startApp(worker, job, opened.createFailure, lock);
    }
    lock.unlock();

    // The first helper opens the file for every helper of the presentation; one that joins
    // reads what the first one read, and does not join a file that has changed since.
    if (!opened.deck) {
        opened.deck = std::make_shared<DeckSnapshot>(job->path);
    }
    if (app) {
        lock.lock();
        if (!join) {
            job->deck = opened.deck;  // a helper may join while this one still opens it
        }
        setInFlight(worker, app.get(), job);
        const bool cancelled = job->finished;
        lock.unlock();
        if (!join) {
            changed_.notify_all();
        }
        if (cancelled) {
            app->abort();
        }
        // Only opening counts towards the cost of another helper joining: the helpers are
        // warm by the time they would. A helper that joins only helps: it does not retry.
        opened.openFailure = openWithRetries(
            job->path, *opened.deck, OpenAttempts{join ? 1 : 2, join},
            [&] { openAndRead(*app, *job, join, opened); }, &opened.took);
    } else if (join && opened.deck->changed()) {
        opened.openFailure = changedWhileConverted(job->path);
    }
    lock.lock();
    setInFlight(worker, nullptr);
    settleOpen(worker, job, join, std::move(app), opened, lock);
}

void RenderScheduler::settleOpen(Worker& worker, const std::shared_ptr<RenderJob>& job, bool join,
                                 std::unique_ptr<PresentationApp> app, OpenedDeck& opened,
                                 Lock& lock) {
    const bool ok = app && !opened.createFailure && !opened.openFailure;
    if (ok) {
        worker.app = std::move(app);
        worker.job = job;
        job->openTime = std::max<std::chrono::duration<double>>(job->openTime, opened.took);
    } else {
        --job->holders;
        if (join) {
            job->joinRefused = true;
            // The helper that had it was lost and left it to this one, which could not open
            // it either: nobody is left to render the rest.
            if (job->holders < 1 && job->hasUnclaimed() && opened.openFailure) {
                giveUpAfterLoss(*job, job->firstUnclaimed(), *opened.openFailure);
            }
        }
    }
    if (!join) {
        job->deck = opened.deck;
        job->createFailure = opened.createFailure;
        job->openFailure = opened.openFailure;
        job->applicationName = opened.name;
        if (ok) {
            job->count = opened.count;
            job->sizes = std::move(opened.sizes);
            job->chosen = job->choice.chosenOf(opened.count, opened.hidden);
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

qint32 RenderScheduler::claimToRender(Worker& worker, RenderJob& job, std::size_t slot) {
    if (worker.ahead == slot) {
        worker.ahead.reset();  // claimed already, with the slot before it
    } else {
        claim(job, slot);
    }
    // The next slide is claimed too and asked for ahead, so that the helper draws it while
    // this one's picture comes over and is stored, instead of waiting for its next request.
    if (job.hasFresh() && job.nextUnclaimed == slot + 1 && budgetAllows(state(), job)) {
        claim(job, slot + 1);
        worker.ahead = slot + 1;
    }
    if (!worker.fontsDue) {
        worker.fontsDue = true;
        ++job.fontReportsDue;
    }
    return worker.ahead ? job.slides[*worker.ahead] : 0;
}

void RenderScheduler::render(Worker& worker, const std::shared_ptr<RenderJob>& job,
                             std::size_t slot, Lock& lock) {
    const qint32 next = claimToRender(worker, *job, slot);
    const qint32 n = job->slides[slot];
    setInFlight(worker, worker.app.get(), job);
    lock.unlock();
    DrawnSlide drawn = draw(*worker.app, job->choice, n, next);
    const std::optional<Failure> failure = drawn.result.failure;

    lock.lock();
    setInFlight(worker, nullptr);
    RenderJob::Slot& cell = job->slots[slot];
    held_ -= cell.heldBytes;
    cell.heldBytes = 0;
    const bool wanted = !job->finished && cell.state == RenderJob::SlotState::Claimed &&
                        !(job->givenUpAt && slot >= *job->givenUpAt);
    if (wanted) {
        cell.heldBytes = bytesOf(drawn.result.picture);
        held_ += cell.heldBytes;
        peakHeld_ = std::max(peakHeld_, held_);
        cell.result = std::move(drawn.result);
        cell.state = RenderJob::SlotState::Ready;
    } else if (cell.state == RenderJob::SlotState::Claimed) {
        cell.state = RenderJob::SlotState::Taken;
    }
    if (!drawn.lost) {
        job->renderTime += drawn.took;
        ++job->rendered;
    }
    // A presentation that needs more memory than a helper may have, or pictures larger at
    // the size asked than can be handed over: every later slide would end the same way (and
    // cost a fresh helper), so the rest is given up in the one report.
    if ((drawn.outgrown || drawn.tooLarge) && wanted) {
        giveUpTheRest(*job, slot, *failure);
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    if (drawn.outgrown) {
        leave(worker, lock);
    } else if (drawn.lost) {
        reopenAfterLoss(worker, job, slot, lock);
    }
}

}  // namespace dw
