#include "job/ConversionJob.h"

#include <chrono>

#include "job/ConversionContext.h"
#include "job/FinishedOutputs.h"
#include "job/OutputNaming.h"
#include "job/SlideExport.h"
#include "job/WholePresentationImage.h"
#include "pictures/DeckIdentity.h"
#include "render/RenderScheduler.h"
#include "render/RenderedDeck.h"
#include "report/Locations.h"
#include "report/StepTrap.h"

namespace dw {

namespace {

using Clock = std::chrono::steady_clock;

// The failures of one file: kept in its result and handed on as they happen. A stopped run
// reports nothing more: what fails then only fails because it was stopped.
class FileFailures : public FailureSink {
  public:
    FileFailures(FileResult& result, const ConversionParams& params,
                 const std::atomic<bool>& stopped)
        : result_(result), params_(params), stopped_(stopped) {}

    void report(const StepFailure& failure) override {
        if (stopped_) {
            return;
        }
        result_.failures.push_back(failure);
        if (params_.onFailure) {
            params_.onFailure(result_.index, failure);
        }
    }

  private:
    FileResult& result_;
    const ConversionParams& params_;
    const std::atomic<bool>& stopped_;
};

// The procedure of the save mode.
void saveInMode(SaveMode mode, ConversionContext& context, const QString& path,
                const QString& prefix, qint16 x) {
    switch (mode) {
        case SaveMode::EachSlide:
            saveEachSlideAsImage(context, path, prefix);
            break;
        case SaveMode::AllSlidesOneImage:
            saveAllSlidesAsOneImage(context, path, prefix);
            break;
        case SaveMode::FirstSlide:
            saveXSlideAsImage(context, path, 1, prefix);
            break;
        case SaveMode::SecondSlide:
            saveXSlideAsImage(context, path, 2, prefix);
            break;
        case SaveMode::XSlide:
            saveXSlideAsImage(context, path, x, prefix);
            break;
    }
}

}  // namespace

// What the job knows of a file before its turn: decided already (refused, finished by an
// earlier run, or no helper to convert it), and its pictures' names once they are decided.
struct ConversionJob::Turn {
    std::optional<FileResult> decided;
    std::optional<FileNames> names;
};

ConversionJob::ConversionJob(ConversionParams params, RenderScheduler& scheduler)
    : params_(std::move(params)),
      scheduler_(scheduler),
      naming_(std::make_unique<OutputNaming>(params_.baseNames, params_.format)),
      plan_(std::make_unique<RenderPlan>(scheduler)) {
    params_.extras.maxSide = maxPictureSide(params_.format);
}

ConversionJob::~ConversionJob() {
    if (thread_.joinable()) {
        requestStop();
        thread_.join();
    }
}

void ConversionJob::start() {
    thread_ = std::thread([this] { run(); });
}

void ConversionJob::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ConversionJob::setOptions(const JobOptions& options) {
    const std::lock_guard lock(optionsMutex_);
    params_.options = options;
}

void ConversionJob::requestStop() {
    if (!stopped_.exchange(true)) {
        plan_->cancel();
        if (params_.startHelpersFirst) {
            scheduler_.abandonWarmUp();
        }
    }
}

FileResult ConversionJob::result(std::size_t index) const {
    FileResult r;
    r.index = static_cast<int>(index);
    r.path = params_.files[index].path;
    return r;
}

JobOptions ConversionJob::optionsNow() const {
    const std::lock_guard lock(optionsMutex_);
    return params_.options;
}

SlideChoice ConversionJob::choiceOf(SaveMode mode) const {
    return slideChoiceFor(mode, params_.slide, params_.topToBottom, params_.extras);
}

void ConversionJob::run() {
    results_.clear();
    const JobOptions first = optionsNow();
    int toConvert = planTurns(first);
    if (params_.startHelpersFirst && toConvert > 0 && !stopped_) {
        toConvert = startHelpers(toConvert);
    }
    Q_EMIT filesPlanned(toConvert);

    // The helpers render ahead on every file; the files are converted one after the other.
    if (first.mode) {
        planRenders(0, *first.mode);
    }
    for (std::size_t i = 0; i < turns_.size() && !stopped_; ++i) {
        if (params_.files[i].namedOnly) {
            continue;
        }
        results_.push_back(turns_[i].decided ? *turns_[i].decided : convert(i));
        Q_EMIT fileFinished(results_.back());
    }
    finish();
}

// Decided before any helper starts: the pictures' names where the options cannot change, the
// files refused and those an earlier run finished. How many are left to convert.
int ConversionJob::planTurns(const JobOptions& first) {
    turns_.assign(params_.files.size(), Turn{});
    std::optional<FinishedOutputs> finishedBefore;
    if (params_.skipExisting && first.mode) {
        finishedBefore.emplace(choiceOf(*first.mode), params_.format);
    }
    int toConvert = 0;
    for (std::size_t i = 0; i < turns_.size(); ++i) {
        const JobFile& file = params_.files[i];
        if (!params_.liveOptions && first.mode && !file.refusal) {
            turns_[i].names =
                naming_->name(file, i, first, *first.mode == SaveMode::AllSlidesOneImage);
        }
        turns_[i].decided = decideBefore(i, finishedBefore ? &*finishedBefore : nullptr);
        toConvert += turns_[i].decided || file.namedOnly ? 0 : 1;
    }
    return toConvert;
}

std::optional<FileResult> ConversionJob::decideBefore(std::size_t index,
                                                      FinishedOutputs* finishedBefore) {
    const JobFile& file = params_.files[index];
    const std::optional<FileNames>& names = turns_[index].names;
    if (file.namedOnly) {
        return std::nullopt;
    }
    FileResult r = result(index);
    r.decidedBefore = true;
    if (const std::optional<Failure> refusal = file.refusal ? file.refusal
                                               : names      ? names->refusal
                                                            : std::nullopt) {
        r.status = FileResult::Status::Failed;
        r.failures.push_back(StepFailure::of(*refusal));
        return r;
    }
    QStringList outputs;
    if (finishedBefore && names &&
        finishedBefore->finished(file.path, names->prefix, names->base, &outputs)) {
        r.status = FileResult::Status::Skipped;
        r.slides =
            optionsNow().mode == SaveMode::AllSlidesOneImage ? 0 : static_cast<int>(outputs.size());
        r.pictures = outputs;
        for (const QString& picture : outputs) {
            r.pictureNames << PictureName(picture).shown;
        }
        return r;
    }
    return std::nullopt;
}

// The helpers start side by side before the first file; when none can, that is said once and
// every file fails with it. How many files are left to convert.
int ConversionJob::startHelpers(int toConvert) {
    const std::optional<Failure> failure = scheduler_.warmUp(toConvert);
    if (!failure || stopped_) {
        return toConvert;  // stopped: nothing is converted, and nothing more is said
    }
    startFailure_ = failure;
    Q_EMIT helpersUnavailable(failure->description());
    for (std::size_t i = 0; i < turns_.size(); ++i) {
        if (!turns_[i].decided && !params_.files[i].namedOnly) {
            FileResult r = result(i);
            r.status = FileResult::Status::Failed;
            r.decidedBefore = true;
            r.failures.push_back(StepFailure::of(*failure));
            turns_[i].decided = std::move(r);
        }
    }
    return 0;
}

void ConversionJob::planRenders(std::size_t from, SaveMode mode) {
    for (std::size_t i = from; i < turns_.size(); ++i) {
        if (!turns_[i].decided && !params_.files[i].namedOnly) {
            plan_->plan(params_.files[i].path, choiceOf(mode));
        }
    }
}

FileResult ConversionJob::convert(std::size_t index) {
    const JobFile& file = params_.files[index];
    FileResult r = result(index);
    FileFailures failures(r, params_, stopped_);
    const Clock::time_point start = Clock::now();
    Q_EMIT fileStarted(static_cast<int>(index), file.path);

    const JobOptions now = optionsNow();
    const bool xWithoutNumber = now.mode == SaveMode::XSlide && params_.slideProblem;
    if (params_.liveOptions) {
        // Named now, with the options of this moment; a file that will not be converted only
        // says where it would have gone (for the next file that keeps the folder).
        turns_[index].names =
            now.mode && !xWithoutNumber
                ? naming_->name(file, index, now, *now.mode == SaveMode::AllSlidesOneImage)
                : naming_->folderOf(file, now);
    }
    if (!now.mode) {
        r.status = FileResult::Status::Skipped;  // no mode chosen: nothing is done with it
    } else if (xWithoutNumber) {
        StepTrap trap(failures, location::kStartSaving);
        trap.step(saveModeEntry(*now.mode).dispatchStep, [&] { throw *params_.slideProblem; });
    } else {
        convertIn(*now.mode, index, r, failures);
    }
    r.stopped = stopped_;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (r.stopped || !r.causes().empty()) {
        r.status = FileResult::Status::Failed;
    }
    return r;
}

void ConversionJob::tellNotice(std::size_t index, const QString& notice, FileResult& r) {
    if (notice.isEmpty()) {
        return;
    }
    r.notices << notice;
    if (params_.onNotice) {
        params_.onNotice(static_cast<int>(index), notice);
    }
}

// The conversion of one file in mode: its deck as the helpers render it, handed to the mode's
// procedure, which writes the pictures.
void ConversionJob::convertIn(SaveMode mode, std::size_t index, FileResult& r,
                              FailureSink& failures) {
    const JobFile& file = params_.files[index];
    const FileNames& names = *turns_[index].names;
    tellNotice(index, names.notice, r);

    bool foreseen = true;
    RenderedDeck deck = plan_->next(file.path, choiceOf(mode), &foreseen);
    if (!foreseen) {
        planRenders(index + 1, mode);  // the options changed while the run went on
    }
    deck.waitOpened();
    Q_EMIT fileCounted(static_cast<int>(index), static_cast<int>(deck.renderedCount()));
    // While the helpers render: what the pictures' marks say the deck was.
    const std::shared_ptr<const DeckSnapshot> snapshot = deck.snapshot();
    int taken = 0;
    int rendered = 0;
    ConversionContext context{failures, deck};
    context.quality = [this] { return optionsNow().quality; };
    context.format = params_.format;
    context.deckIdentity =
        snapshot ? DeckIdentity::ofDescriptor(snapshot->descriptor()) : DeckIdentity();
    context.outputBase = names.base;
    context.shownBase = names.shownBase;
    context.written = [&](const PictureName& picture) {
        r.pictures << picture.file;
        r.pictureNames << picture.shown;
    };
    context.slideTaken = [&](bool ok) {
        rendered += ok ? 1 : 0;
        // A deck that did not open still goes through its steps once; no slide of it is done.
        const int total = static_cast<int>(deck.renderedCount());
        if (taken < total) {
            Q_EMIT slideDone(static_cast<int>(index), ++taken, total);
        }
    };
    context.stopped = [this] { return stopped_.load(); };
    saveInMode(mode, context, file.path, names.prefix, params_.slide);

    const bool whole = mode == SaveMode::AllSlidesOneImage;
    r.slides = whole ? (r.pictures.isEmpty() ? 0 : rendered) : static_cast<int>(r.pictures.size());
    if (!stopped_ && rendered > 0) {
        if (const std::optional<DrawnFonts> drawn = deck.drawnFonts()) {
            r.fonts = fontReport(*drawn);
        }
    }
    if (!stopped_ && r.pictures.isEmpty() && r.causes().empty()) {
        // Whatever the reason, a file that gave no picture is never a success.
        failures.report(StepFailure::of(Failure(QStringLiteral("No picture was written.")),
                                        location::kStartSaving, saveModeEntry(mode).dispatchStep));
    }
}

void ConversionJob::finish() {
    plan_->drop();
    if (stopped_ && params_.endHelpersWhenStopped) {
        scheduler_.endHelpers();
    }
    Q_EMIT finished();
}

}  // namespace dw
