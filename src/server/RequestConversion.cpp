/*
 * Builds a conversion job for one request's uploaded decks, holds its rendered slides against a
 * per-request ceiling, and afterwards turns the job's per-file results into outcomes for the
 * answer. The constructor fills ConversionParams with one JobFile per deck, marking files that do
 * not look like presentations as refused up front. It wires two direct-connected signals:
 * fileCounted adds to an atomic slide tally and may stop the job, and finished calls done_. stop()
 * may be called from any thread, and an atomic compare-exchange keeps only the first reason.
 * outcomes() and slidesRendered() read the job's results once it is done, and outcomes() rewrites
 * failure messages so the service's stored paths give way to the upload names.
 */
#include "server/RequestConversion.h"

#include <QFileInfo>

#include "helpers/OfficeOptions.h"
#include "render/RenderScheduler.h"
#include "server/DeckSniff.h"

namespace dw::server {

RequestConversion::RequestConversion(std::vector<UploadedDeck> decks, const PictureOptions& options,
                                     QString outFolder, int maxSlides, RenderScheduler& scheduler,
                                     std::function<void()> done)
    : decks_(std::move(decks)),
      outFolder_(std::move(outFolder)),
      maxSlides_(maxSlides),
      done_(std::move(done)) {
    ConversionParams params;
    // The sniff is told whether the environment selects the synthetic backend, so its check can
    // take that backend into account.
    const bool syntheticBackend = officeBackendFromEnvironment() == kSyntheticBackend;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        JobFile file;
        file.path = decks_[i].path;
        // Written under a name of the service's own, shown under the upload's.
        file.storedAs = StoredAs{QStringLiteral("upload-%1").arg(i + 1), decks_[i].name};
        // A refused file is still added below, so the job's files keep the same order and count as
        // decks_, which outcomes() pairs by index.
        if (!mayBePresentation(decks_[i].path, syntheticBackend)) {
            file.refusal = Failure(
                QStringLiteral("The file \"%1\" is not a presentation.").arg(decks_[i].name),
                FailureKind::NotAPresentation);
        }
        params.files.push_back(std::move(file));
    }
    params.options.folder = outFolder_;
    params.baseNames = BaseNames::Visible;
    applyPictureOptions(options, params);
    job_ = std::make_unique<ConversionJob>(std::move(params), scheduler);
    QObject::connect(
        job_.get(), &ConversionJob::fileCounted, job_.get(),
        [this](int, int slides) {
            started_ = true;
            // The connection is direct, so this runs on the job's thread, hence the atomics.
            // fetch_add returns the old total, so adding slides gives the new one. With maxSlides_
            // 500, counts of 300 and then 250 give 300 and then 550, and 550 > 500 stops the job.
            if (slidesCounted_.fetch_add(slides) + slides > maxSlides_) {
                stop(StopReason::TooManySlides);
            }
        },
        Qt::DirectConnection);
    // done_ runs on the thread that emits finished, not on an event loop.
    QObject::connect(
        job_.get(), &ConversionJob::finished, job_.get(), [this] { done_(); },
        Qt::DirectConnection);
}

// Ending the job first means its thread can no longer reach the lambdas above, which touch
// started_, slidesCounted_ and done_.
RequestConversion::~RequestConversion() {
    job_.reset();
}

void RequestConversion::start() {
    job_->start();
}

void RequestConversion::stop(StopReason reason) {
    StopReason none = StopReason::None;
    // The exchange succeeds only while reason_ is still None. A TimedOut after TooManySlides
    // neither replaces the reason nor asks the job to stop again.
    if (reason_.compare_exchange_strong(none, reason)) {
        job_->requestStop();
    }
}

std::vector<DeckOutcome> RequestConversion::outcomes() const {
    std::vector<DeckOutcome> out;
    const std::vector<FileResult>& results = job_->results();
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        DeckOutcome outcome;
        outcome.name = decks_[i].name;
        // When the job has no result for this deck, for example because it was stopped before
        // reaching it, the deck is reported as a failed, stopped file with its own index.
        if (i < results.size()) {
            outcome.result = results[i];
        } else {
            outcome.result.index = static_cast<int>(i);
            outcome.result.status = FileResult::Status::Failed;
            outcome.result.stopped = true;
        }
        for (qsizetype k = 0; k < outcome.result.pictures.size(); ++k) {
            // value(k) gives an empty name when pictureNames is shorter than pictures.
            outcome.pictures.push_back(
                {outcome.result.pictureNames.value(k), outcome.result.pictures[k]});
        }
        if (outcome.result.status == FileResult::Status::Failed) {
            const std::vector<StepFailure> causes = outcome.result.causes();
            if (!causes.empty()) {
                outcome.cause = causes.front().kind;
                // The service's own names for the upload never reach the client.
                QString message = causes.front().description;
                // The full path is replaced before its bare file name, so the second pass does not
                // leave the folder part behind. The third pass strips the output folder from any
                // other file named in the message.
                message.replace(decks_[i].path, decks_[i].name);
                message.replace(QFileInfo(decks_[i].path).fileName(), decks_[i].name);
                message.replace(outFolder_ + QLatin1Char('/'), QString());
                outcome.message = message;
            }
        }
        out.push_back(std::move(outcome));
    }
    return out;
}

int RequestConversion::slidesRendered() const {
    int slides = 0;
    for (const FileResult& result : job_->results()) {
        // Only converted files count, so a failed file's slides are left out of the total.
        slides += result.status == FileResult::Status::Converted ? result.slides : 0;
    }
    return slides;
}

}  // namespace dw::server
