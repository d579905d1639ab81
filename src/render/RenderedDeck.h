#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QImage>
#include <QSize>
#include <QString>

#include "render/RenderJob.h"

namespace dw {

class RenderScheduler;

// One presentation as a conversion reads it from the render scheduler: what the helper that
// opened it learnt, and its slide pictures, taken in order as the helpers finish them.
// Dropping it tells the scheduler that nothing more of it is wanted.
class RenderedDeck {
  public:
    RenderedDeck(RenderScheduler& scheduler, std::shared_ptr<RenderJob> job);
    ~RenderedDeck();
    RenderedDeck(RenderedDeck&& other) noexcept;
    RenderedDeck& operator=(RenderedDeck&&) = delete;
    RenderedDeck(const RenderedDeck&) = delete;
    RenderedDeck& operator=(const RenderedDeck&) = delete;

    // Waits until a helper has opened the presentation, or failed to.
    void waitOpened();

    // No helper could be had for it / it did not open. Both empty once it is open.
    std::optional<Failure> createFailure() const;
    std::optional<Failure> openFailure() const;

    qint32 count() const;
    // What the conversion asked to be rendered.
    const SlideChoice& choice() const { return job_->choice; }
    // The slides the conversion asked for, ascending.
    std::vector<qint32> chosenSlides() const;
    // The size of slide n's picture, read when the presentation was opened (stitched
    // conversions only); throws when it is not known.
    QSize pictureSize(qint32 n) const;
    // Slide n's picture, waiting until it is rendered; throws why there is none. A slide that
    // is not one of those rendered fails as the helper would fail it.
    QImage take(qint32 n);
    // The presentation was lost for good at or before slide n: nothing after it comes.
    bool givenUpBy(qint32 n) const;
    // How many slides are rendered for the conversion.
    std::size_t renderedCount() const;
    // The conversion is done with it: what its text was drawn with, once every helper that
    // rendered slides of it has told (RenderScheduler::drawnFonts).
    std::optional<DrawnFonts> drawnFonts();
    // The file every helper of it read (once it is open); none when it could not be opened.
    std::shared_ptr<const DeckSnapshot> snapshot() const;

  private:
    template <typename Reader>
    auto read(Reader&& reader) const;

    RenderScheduler* scheduler_;
    std::shared_ptr<RenderJob> job_;
};

// The presentations a run will convert, planned in order so that the helpers render ahead.
// Before each conversion the run asks for the presentation it converts next; a plan that no
// longer matches (the options changed while the run went on) is dropped. cancel() ends
// everything the plan ever submitted, from any thread.
class RenderPlan {
  public:
    explicit RenderPlan(RenderScheduler& scheduler);
    ~RenderPlan();
    RenderPlan(const RenderPlan&) = delete;
    RenderPlan& operator=(const RenderPlan&) = delete;

    void plan(const QString& path, const SlideChoice& choice);

    // The rendering of path with choice: the planned one, or one started now when the plan
    // did not foresee it (the plan is then dropped, and foreseen set false).
    RenderedDeck next(const QString& path, const SlideChoice& choice, bool* foreseen = nullptr);

    // Drops everything planned and not yet asked for.
    void drop();

    // Ends the rendering of everything submitted so far and of what is submitted later.
    void cancel();

  private:
    // A presentation planned, and its rendering once it is handed to the scheduler.
    struct Planned {
        QString path;
        SlideChoice choice;
        std::shared_ptr<RenderJob> job;
    };

    std::shared_ptr<RenderJob> submit(const QString& path, const SlideChoice& choice);
    // Hands the scheduler the planned presentations up to a few ahead of the one converted:
    // each one open holds its file and its rendered slides, so a run of any length holds a
    // few for each helper, whatever its length.
    void submitAhead();

    RenderScheduler& scheduler_;
    const std::uint64_t batch_;
    std::vector<Planned> planned_;
    std::size_t next_ = 0;
    std::mutex mutex_;  // guards what follows, which cancel() reads from another thread
    // Not owned: a finished deck's job, and its snapshot's descriptor, go with its rendering,
    // so a run holds no more of them than it renders at once, whatever its length.
    std::vector<std::weak_ptr<RenderJob>> submitted_;
    std::size_t keptBeforePrune_ = 64;
    bool cancelled_ = false;
};

}  // namespace dw
