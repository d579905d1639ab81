/*
 * Serves the presentation application to the conversion from jobs the render scheduler is already
 * rendering. plan submits presentations ahead of time. expect moves the matching front job into
 * next_, or drops the plan and submits the presentation on its own. create waits for next_ to open
 * and wraps it in a ScheduledApp. That app answers count, sizes and the application name from the
 * job's fields, read under the scheduler's lock, and takes rendered pictures by slot. Jobs are
 * finished when a plan is dropped, when expect replaces an unused next_, when create fails, and
 * when an app quits or is destroyed.
 */
#include "conversion/render/ScheduledApps.h"

#include <algorithm>

#include "report/Failure.h"

namespace dw {

namespace {

const QString kNoPresentation = QStringLiteral("No presentation is open.");

// One conversion's view of one rendered presentation.
class ScheduledApp : public PresentationApp {
  public:
    ScheduledApp(RenderScheduler& scheduler, std::shared_ptr<RenderJob> job,
                 const RenderScheduler::Pump& pump, const std::function<void()>& onSlide)
        : scheduler_(scheduler), job_(std::move(job)), pump_(pump), onSlide_(onSlide) {}

    // Finishing on destruction, whether or not quit was called, stops the scheduler from rendering
    // slides this conversion never took.
    ~ScheduledApp() override { scheduler_.finish(job_); }

    void setVisible(bool) override {}

    // The path is ignored because the job already names the presentation; a failure the helper met
    // while opening is rethrown here, so it carries the helper's words.
    void open(const QString&) override {
        if (const auto failure =
                scheduler_.read(job_, [](const RenderJob& j) { return j.openFailure; })) {
            throw *failure;
        }
        open_ = true;
    }

    qint32 slideCount() override {
        requireOpen();
        return scheduler_.read(job_, [](const RenderJob& j) { return j.count; });
    }

    QSize slideSize(qint16 index) override {
        requireOpen();
        // Count and size are read in one locked call so they describe the same state; an index
        // beyond the known sizes gives an empty QSize.
        const auto [count, size] = scheduler_.read(job_, [&](const RenderJob& j) {
            const bool known = index >= 1 && static_cast<std::size_t>(index) <= j.sizes.size();
            return std::pair{j.count,
                             known ? j.sizes[static_cast<std::size_t>(index - 1)] : QSize()};
        });
        // The range check comes first, so slide 0 of 5 gets the "does not exist" failure rather
        // than the unreadable-size one.
        if (index < 1 || index > count) {
            throw outOfRange(index, count);
        }
        if (size.isEmpty()) {
            throw Failure(QStringLiteral("The size of slide %1 could not be read.").arg(index));
        }
        return size;
    }

    QImage exportSlide(qint16 index) override {
        requireOpen();
        // The slot is the slide's position in j.slides; for slides {2, 4, 6}, slide 4 is slot 1. A
        // number missing from the list gives the slot one past its end.
        const auto [count, slot] = scheduler_.read(job_, [&](const RenderJob& j) {
            const auto at = std::find(j.slides.begin(), j.slides.end(), qint32{index});
            return std::pair{j.count, static_cast<std::size_t>(at - j.slides.begin())};
        });
        if (index < 1 || index > count) {
            throw outOfRange(index, count);
        }
        SlideResult result = scheduler_.take(job_, slot, pump_);
        // Recorded before any failure is thrown, so givenUp can ask about the slot that just
        // failed.
        lastSlot_ = slot;
        if (result.failure) {
            throw *result.failure;
        }
        // Called only after a picture arrived, never for a failed slide.
        if (onSlide_) {
            onSlide_();
        }
        return result.picture;
    }

    void close() override {
        requireOpen();
        open_ = false;
    }

    void quit() override { scheduler_.finish(job_); }

    QString defaultProperty() override {
        return scheduler_.read(job_, [](const RenderJob& j) { return j.applicationName; });
    }

    bool hasPresentation() const override { return open_; }

    bool wantsSlide(qint16 n) override {
        return scheduler_.read(job_, [&](const RenderJob& j) {
            // Numbers outside 1..count return true. Within range, a number is wanted only when
            // found in chosen, which binary_search needs sorted ascending.
            return n < 1 || n > j.count ||
                   std::binary_search(j.chosen.begin(), j.chosen.end(), qint32{n});
        });
    }

    // Stays false until exportSlide has reached take at least once.
    bool givenUp() const override { return lastSlot_ && scheduler_.givenUpBy(job_, *lastSlot_); }

  private:
    void requireOpen() const {
        if (!open_) {
            throw Failure(kNoPresentation);
        }
    }

    // The helper's own words for a slide that is not there.
    static Failure outOfRange(qint32 index, qint32 count) {
        // With count 1 the sentence reads "the presentation has 1 slide."
        return Failure(QStringLiteral("Slide %1 does not exist; the presentation has %2 %3.")
                           .arg(index)
                           .arg(count)
                           .arg(count == 1 ? QStringLiteral("slide") : QStringLiteral("slides")));
    }

    RenderScheduler& scheduler_;
    std::shared_ptr<RenderJob> job_;
    // Held by reference to the factory's own members, so the ScheduledApps that created this app
    // must outlive it.
    const RenderScheduler::Pump& pump_;
    const std::function<void()>& onSlide_;
    bool open_ = false;
    std::optional<std::size_t> lastSlot_;
};

}  // namespace

ScheduledApps::ScheduledApps(RenderScheduler& scheduler, RenderScheduler::Pump pump,
                             std::function<void()> onSlide)
    : scheduler_(scheduler), pump_(std::move(pump)), onSlide_(std::move(onSlide)) {}

ScheduledApps::~ScheduledApps() {
    dropPlan();
}

void ScheduledApps::plan(const QString& path, const SlideChoice& choice) {
    planned_.push_back(scheduler_.submit(path, choice));
}

bool ScheduledApps::expect(const QString& path, const SlideChoice& choice) {
    // A job expected earlier but never created is finished, so the scheduler stops rendering it.
    if (next_) {
        scheduler_.finish(next_);
        next_.reset();
    }
    // Only the front of the plan is tried. A mismatch there, by path or by choice, discards the
    // whole plan rather than searching further.
    if (!planned_.empty() && planned_.front()->path == path && planned_.front()->choice == choice) {
        next_ = planned_.front();
        planned_.pop_front();
        return true;
    }
    dropPlan();
    next_ = scheduler_.submit(path, choice);
    return false;
}

void ScheduledApps::dropPlan() {
    for (const auto& job : planned_) {
        scheduler_.finish(job);
    }
    planned_.clear();
}

std::unique_ptr<PresentationApp> ScheduledApps::create(const QString& className) {
    // Only the presentation class name, compared case-insensitively, is served, and only after
    // expect; any other call gets the unavailable-class failure.
    if (className.compare(kPresentationClassName, Qt::CaseInsensitive) != 0 || !next_) {
        throw Failure(
            QStringLiteral("The application class \"%1\" is not available.").arg(className),
            kErrCannotCreateObject);
    }
    // Moving next_ out means a second create without a new expect fails.
    std::shared_ptr<RenderJob> job = std::move(next_);
    scheduler_.waitOpened(job, pump_);
    if (const auto failure =
            scheduler_.read(job, [](const RenderJob& j) { return j.createFailure; })) {
        // The job is finished before rethrowing, because no app will exist to finish it.
        scheduler_.finish(job);
        throw *failure;
    }
    return std::make_unique<ScheduledApp>(scheduler_, std::move(job), pump_, onSlide_);
}

// Always fails: no running application is reused while rendering is scheduled.
std::unique_ptr<PresentationApp> ScheduledApps::attach(const QString&) {
    throw Failure(QStringLiteral("No running presentation application was found."),
                  kErrCannotCreateObject);
}

}  // namespace dw
