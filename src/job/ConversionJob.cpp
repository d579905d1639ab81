#include "job/ConversionJob.h"

#include <chrono>

#include "job/ConversionContext.h"
#include "job/DeckIdentity.h"
#include "job/FinishedOutputs.h"
#include "job/OutputClaims.h"
#include "job/SlideExport.h"
#include "job/WholePresentationImage.h"
#include "render/RenderScheduler.h"
#include "render/RenderedDeck.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "util/Paths.h"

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

}  // namespace

// What the job knows of a file before its turn: decided already (refused, finished by an
// earlier run, or no helper to convert it), or to be converted.
struct ConversionJob::Turn {
    std::optional<FileResult> decided;
};

ConversionJob::ConversionJob(ConversionParams params, RenderScheduler& scheduler)
    : params_(std::move(params)),
      scheduler_(scheduler),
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

void ConversionJob::requestStop() {
    if (!stopped_.exchange(true)) {
        plan_->cancel();
    }
}

FileResult ConversionJob::result(std::size_t index) const {
    FileResult r;
    r.index = static_cast<int>(index);
    r.path = params_.files[index].path;
    return r;
}

JobOptions ConversionJob::optionsNow() const {
    return params_.optionsNow ? params_.optionsNow() : params_.options;
}

void ConversionJob::run() {
    const std::size_t count = params_.files.size();
    results_.clear();
    const JobOptions first = optionsNow();
    const auto choiceOf = [&](SaveMode mode) {
        return slideChoiceFor(mode, params_.slide, params_.topToBottom, params_.extras);
    };

    // Decided before any helper starts: files refused, and those an earlier run finished.
    std::vector<Turn> turns(count);
    std::optional<FinishedOutputs> finishedBefore;
    if (params_.skipExisting && first.mode) {
        finishedBefore.emplace(choiceOf(*first.mode), params_.format);
    }
    int toConvert = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const JobFile& file = params_.files[i];
        if (file.refusal) {
            FileResult r = result(i);
            r.status = FileResult::Status::Failed;
            r.failures.push_back(
                {file.refusal->description(), {}, 0, file.refusal->number(), false});
            turns[i].decided = std::move(r);
        } else if (finishedBefore && file.prefix && file.base) {
            QStringList outputs;
            if (finishedBefore->finished(file.path, *file.prefix, *file.base, &outputs)) {
                FileResult r = result(i);
                r.status = FileResult::Status::Skipped;
                r.slides = *first.mode == SaveMode::AllSlidesOneImage
                               ? 0
                               : static_cast<int>(outputs.size());
                r.pictures = outputs;
                turns[i].decided = std::move(r);
            }
        }
        toConvert += turns[i].decided ? 0 : 1;
    }

    // The helpers start side by side before the first file; when none can, that is said once.
    if (params_.startHelpersFirst && toConvert > 0 && !stopped_) {
        if (const std::optional<Failure> failure = scheduler_.warmUp(toConvert)) {
            startFailure_ = failure;
            Q_EMIT helpersUnavailable(failure->description());
            toConvert = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if (!turns[i].decided) {
                    FileResult r = result(i);
                    r.status = FileResult::Status::Failed;
                    r.failures.push_back({failure->description(), {}, 0, failure->number(), false});
                    turns[i].decided = std::move(r);
                }
            }
        }
    }

    Q_EMIT filesPlanned(toConvert);

    // The helpers render ahead on every file; the files are converted one after the other.
    RenderPlan& plan = *plan_;
    const auto planFrom = [&](std::size_t from, SaveMode mode) {
        for (std::size_t i = from; i < count; ++i) {
            if (!turns[i].decided) {
                plan.plan(params_.files[i].path, choiceOf(mode));
            }
        }
    };
    if (first.mode) {
        planFrom(0, *first.mode);
    }

    OutputClaims claims;
    QString previousPrefix;
    const QChar sep = separator(nativePathStyle());
    for (std::size_t i = 0; i < count && !stopped_; ++i) {
        if (turns[i].decided) {
            results_.push_back(*turns[i].decided);
            Q_EMIT fileFinished(results_.back());
            continue;
        }
        const JobFile& file = params_.files[i];
        FileResult r = result(i);
        FileFailures failures(r, params_, stopped_);
        const Clock::time_point start = Clock::now();
        Q_EMIT fileStarted(static_cast<int>(i), file.path);

        const JobOptions now = optionsNow();
        QString prefix = previousPrefix;
        if (file.prefix) {
            prefix = *file.prefix;
        } else if (now.output == OutputRule::ToFolder) {
            prefix = now.folder + sep;
        } else if (now.output == OutputRule::BesideSource) {
            prefix = folderOfPath(file.path) + sep;
        }
        previousPrefix = prefix;

        if (!now.mode) {
            r.status = FileResult::Status::Skipped;  // no mode chosen: nothing is done with it
        } else if (*now.mode == SaveMode::XSlide && params_.slideProblem) {
            StepTrap trap(failures, location::kStartSaving);
            trap.step(saveModeEntry(*now.mode).dispatchStep, [&] { throw *params_.slideProblem; });
        } else {
            const SaveMode mode = *now.mode;
            const bool whole = mode == SaveMode::AllSlidesOneImage;
            const SlideChoice choice = choiceOf(mode);
            QString base;
            QString notice = file.notice;
            if (file.base) {
                base = *file.base;
            } else {
                const OutputClaims::Claim claim = claims.claim(prefix, file.path, whole);
                base = claim.base;
                if (!claim.clashed.isEmpty()) {
                    notice = OutputClaims::clashMessage(file.path, claim, whole, params_.format);
                }
            }
            if (!notice.isEmpty()) {
                r.notices << notice;
                if (params_.onNotice) {
                    params_.onNotice(static_cast<int>(i), notice);
                }
            }

            bool foreseen = true;
            RenderedDeck deck = plan.next(file.path, choice, &foreseen);
            if (!foreseen) {
                planFrom(i + 1, mode);  // the options changed while the run went on
            }
            deck.waitOpened();
            Q_EMIT fileCounted(static_cast<int>(i), static_cast<int>(deck.renderedCount()));
            // While the helpers render: what the pictures' marks say the deck was.
            const std::shared_ptr<const DeckSnapshot> snapshot = deck.snapshot();
            int taken = 0;
            int rendered = 0;
            ConversionContext context{failures, deck};
            context.quality = [this] { return optionsNow().quality; };
            context.format = params_.format;
            context.deckIdentity =
                snapshot ? DeckIdentity::ofDescriptor(snapshot->descriptor()) : DeckIdentity();
            context.outputBase = base;
            context.written = [&](const QString& name) { r.pictures << name; };
            context.slideTaken = [&](bool ok) {
                rendered += ok ? 1 : 0;
                Q_EMIT slideDone(static_cast<int>(i), ++taken,
                                 static_cast<int>(deck.renderedCount()));
            };
            context.stopped = [this] { return stopped_.load(); };
            switch (mode) {
                case SaveMode::EachSlide:
                    saveEachSlideAsImage(context, file.path, prefix);
                    break;
                case SaveMode::AllSlidesOneImage:
                    saveAllSlidesAsOneImage(context, file.path, prefix);
                    break;
                case SaveMode::FirstSlide:
                    saveXSlideAsImage(context, file.path, 1, prefix);
                    break;
                case SaveMode::SecondSlide:
                    saveXSlideAsImage(context, file.path, 2, prefix);
                    break;
                case SaveMode::XSlide:
                    saveXSlideAsImage(context, file.path, params_.slide, prefix);
                    break;
            }
            r.slides =
                whole ? (r.pictures.isEmpty() ? 0 : rendered) : static_cast<int>(r.pictures.size());
            if (!stopped_ && rendered > 0) {
                if (const std::optional<DrawnFonts> drawn = deck.drawnFonts()) {
                    r.fonts = fontReport(*drawn);
                }
            }
            if (!stopped_ && r.pictures.isEmpty() && r.causes().empty()) {
                // Whatever the reason, a file that gave no picture is never a success.
                failures.report({QStringLiteral("No picture was written."), location::kStartSaving,
                                 saveModeEntry(mode).dispatchStep, 0, false});
            }
        }
        r.stopped = stopped_;
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (r.stopped || !r.causes().empty()) {
            r.status = FileResult::Status::Failed;
        }
        results_.push_back(std::move(r));
        Q_EMIT fileFinished(results_.back());
    }
    plan.drop();
    if (stopped_ && params_.endHelpersWhenStopped) {
        scheduler_.endHelpers();
    }
    Q_EMIT finished();
}

}  // namespace dw
