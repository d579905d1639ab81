#include "helpers/DeckSnapshot.h"
#include "helpers/PresentationApp.h"
#include "render/OpenAttempts.h"
#include "render/RenderScheduler.h"
#include "render/SchedulerWorker.h"

// The render scheduler after a lost helper: a fresh one takes the presentation over, and what
// cannot be rendered any more is given up in one report.
namespace dw {

namespace {

// The slides a presentation loses from slot at on, for the one line that says so.
QString slidesFrom(const RenderJob& job, std::size_t at) {
    const std::size_t count = job.slots.size() - at;
    if (count == 1) {
        return QStringLiteral("slide %1").arg(job.slides[at]);
    }
    return QStringLiteral("%1 slides from slide %2 on").arg(count).arg(job.slides[at]);
}

QString withoutFullStop(QString text) {
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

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
    PresentationApp& app = *worker.app;
    const std::optional<Failure> failure =
        openWithRetries(job->path, *deck, OpenAttempts{2, true},
                        [&] { app.openFrom(job->path, deck->descriptor()); });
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

void RenderScheduler::giveUpTheRest(RenderJob& job, std::size_t at, const Failure& why) {
    giveUp(job, at,
           why.reworded(why.description() +
                        QStringLiteral(" The rest of the presentation is given up (%1).")
                            .arg(slidesFrom(job, at))));
}

}  // namespace dw
