/*
 * Gives a conversion its view of one rendering job, and plans the jobs of a whole run.
 * RenderedDeck reads the job's fields through the scheduler's locked read. It finishes the job
 * when it is destroyed, unless it was moved from. RenderPlan keeps an ordered list of planned
 * presentations and submits a window of them ahead of the one being converted. It hands each to a
 * RenderedDeck when the run asks for it in order, and finishes the rest when the run asks for
 * something else. cancel() may come from another thread, so the submitted jobs and the cancelled
 * flag sit under the plan's own mutex.
 */
#include "render/RenderedDeck.h"

#include <algorithm>

#include "render/RenderScheduler.h"

namespace dw {

namespace {

// The helper's own words for a slide that is not there.
Failure outOfRange(qint32 n, qint32 count) {
    // A count of 1 gives "1 slide"; any other count, 0 included, takes the plural.
    return Failure(QStringLiteral("Slide %1 does not exist; the presentation has %2 %3.")
                       .arg(n)
                       .arg(count)
                       .arg(count == 1 ? QStringLiteral("slide") : QStringLiteral("slides")),
                   FailureKind::NoSuchSlide);
}

}  // namespace

RenderedDeck::RenderedDeck(RenderScheduler& scheduler, std::shared_ptr<RenderJob> job)
    : scheduler_(&scheduler), job_(std::move(job)) {}

RenderedDeck::~RenderedDeck() {
    // A moved-from deck has a null job_ and finishes nothing, so only the deck that holds the job
    // finishes it.
    if (job_) {
        scheduler_->finish(job_);
    }
}

RenderedDeck::RenderedDeck(RenderedDeck&& other) noexcept
    : scheduler_(other.scheduler_), job_(std::move(other.job_)) {}

// The lambda runs under the scheduler's mutex, so it should only copy fields out and call nothing
// that takes that lock again.
template <typename Reader>
auto RenderedDeck::read(Reader&& reader) const {
    return scheduler_->read(job_, std::forward<Reader>(reader));
}

void RenderedDeck::waitOpened() {
    scheduler_->waitOpened(job_);
}

std::optional<Failure> RenderedDeck::createFailure() const {
    return read([](const RenderJob& j) { return j.createFailure; });
}

std::optional<Failure> RenderedDeck::openFailure() const {
    return read([](const RenderJob& j) { return j.openFailure; });
}

qint32 RenderedDeck::count() const {
    return read([](const RenderJob& j) { return j.count; });
}

std::vector<qint32> RenderedDeck::chosenSlides() const {
    return read([](const RenderJob& j) { return j.chosen; });
}

std::size_t RenderedDeck::renderedCount() const {
    return read([](const RenderJob& j) { return j.slides.size(); });
}

std::optional<DrawnFonts> RenderedDeck::drawnFonts() {
    return scheduler_->drawnFonts(job_);
}

std::shared_ptr<const DeckSnapshot> RenderedDeck::snapshot() const {
    return read([](const RenderJob& j) { return j.deck; });
}

QSize RenderedDeck::pictureSize(qint32 n) const {
    // Count and size come from one locked read, so both reflect the same state of the job. Sizes
    // may be shorter than count: with count 5 and no sizes, n = 3 passes the range check but gets
    // an empty QSize and the second failure.
    const auto [count, size] = read([&](const RenderJob& j) {
        const bool known = n >= 1 && static_cast<std::size_t>(n) <= j.sizes.size();
        return std::pair{j.count, known ? j.sizes[static_cast<std::size_t>(n - 1)] : QSize()};
    });
    if (n < 1 || n > count) {
        throw outOfRange(n, count);
    }
    if (size.isEmpty()) {
        throw Failure(QStringLiteral("The size of slide %1 could not be read.").arg(n));
    }
    return size;
}

QImage RenderedDeck::take(qint32 n) {
    const auto [count, slot, rendered] = read([&](const RenderJob& j) {
        // The slot is n's position among the rendered slides, not its number: with slides {2, 4,
        // 7}, n = 4 gives slot 1, while n = 3, though in range, counts as not rendered.
        const auto at = std::find(j.slides.begin(), j.slides.end(), n);
        return std::tuple{j.count, static_cast<std::size_t>(at - j.slides.begin()),
                          at != j.slides.end()};
    });
    if (n < 1 || n > count) {
        throw outOfRange(n, count);
    }
    if (!rendered) {
        throw Failure(QStringLiteral("Slide %1 was not rendered.").arg(n));
    }
    // Blocks until the helpers deliver that slot, or until it is given up or cancelled; any
    // failure is thrown as it comes.
    SlideResult result = scheduler_->take(job_, slot);
    if (result.failure) {
        throw *result.failure;
    }
    return result.picture;
}

bool RenderedDeck::givenUpBy(qint32 n) const {
    return read([&](const RenderJob& j) {
        if (!j.givenUpAt) {
            return false;
        }
        const auto at = std::find(j.slides.begin(), j.slides.end(), n);
        // Positions are compared because givenUpAt is a slot; a number not among the rendered
        // slides counts as position slides.size().
        return static_cast<std::size_t>(at - j.slides.begin()) >= *j.givenUpAt;
    });
}

RenderPlan::RenderPlan(RenderScheduler& scheduler)
    : scheduler_(scheduler), batch_(scheduler.newBatch()) {}

RenderPlan::~RenderPlan() {
    drop();
}

std::shared_ptr<RenderJob> RenderPlan::submit(const QString& path, const SlideChoice& choice) {
    std::shared_ptr<RenderJob> job = scheduler_.submit(path, choice, batch_);
    const std::lock_guard lock(mutex_);
    // Expired entries are pruned only when the list reaches the threshold, which then becomes
    // twice the survivors but at least 64: 64 entries with 40 alive leave 40 and a threshold of
    // 80; with 10 alive, they leave 10 and 64.
    if (submitted_.size() >= keptBeforePrune_) {
        std::erase_if(submitted_,
                      [](const std::weak_ptr<RenderJob>& gone) { return gone.expired(); });
        keptBeforePrune_ = std::max<std::size_t>(64, submitted_.size() * 2);
    }
    submitted_.push_back(job);
    // The flag is checked under the same lock cancel() sets it under, so a job is either in
    // submitted_ when cancel() collects, or sees the flag here and is cancelled at once.
    if (cancelled_) {
        scheduler_.cancel({job});
    }
    return job;
}

void RenderPlan::cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    std::vector<std::shared_ptr<RenderJob>> live;
    // Only jobs that something still holds are cancelled; expired ones have no holder left.
    for (const std::weak_ptr<RenderJob>& submitted : submitted_) {
        if (std::shared_ptr<RenderJob> job = submitted.lock()) {
            live.push_back(std::move(job));
        }
    }
    scheduler_.cancel(live);
}

void RenderPlan::plan(const QString& path, const SlideChoice& choice) {
    planned_.push_back({path, choice, nullptr});
    submitAhead();
}

void RenderPlan::submitAhead() {
    // Enough ahead that a helper finding nothing left of the decks it was given takes a whole
    // deck of its own instead of sharing one (a second import); few enough that the decks
    // open at once, each with its file and its rendered slides, stay a handful.
    const auto helpers = static_cast<std::size_t>(std::max(1, scheduler_.helpers()));
    // With 3 helpers the window is 16 decks past next_; a scheduler reporting 0 helpers counts as
    // 1, giving 8.
    const std::size_t ahead = 4 * helpers + 4;
    for (std::size_t i = next_; i < planned_.size() && i < next_ + ahead; ++i) {
        // Entries already submitted keep their job, so calling this after each next() only submits
        // the deck that just entered the window.
        if (!planned_[i].job) {
            planned_[i].job = submit(planned_[i].path, planned_[i].choice);
        }
    }
}

RenderedDeck RenderPlan::next(const QString& path, const SlideChoice& choice, bool* foreseen) {
    // Only the next planned entry can match; a run that skips or reorders has its plan dropped and
    // this deck submitted on its own.
    if (next_ < planned_.size() && planned_[next_].path == path &&
        planned_[next_].choice == choice) {
        // Moving the job out leaves the entry empty, so drop() never finishes a deck that a
        // RenderedDeck now owns.
        std::shared_ptr<RenderJob> job = std::move(planned_[next_].job);
        ++next_;
        submitAhead();
        if (foreseen) {
            *foreseen = true;
        }
        return RenderedDeck(scheduler_, std::move(job));
    }
    drop();
    if (foreseen) {
        *foreseen = false;
    }
    return RenderedDeck(scheduler_, submit(path, choice));
}

void RenderPlan::drop() {
    // Entries before next_ went to RenderedDecks, which finish their own jobs; the plan is then
    // emptied and counting restarts at 0.
    for (std::size_t i = next_; i < planned_.size(); ++i) {
        if (planned_[i].job) {
            scheduler_.finish(planned_[i].job);
        }
    }
    planned_.clear();
    next_ = 0;
}

}  // namespace dw
