/*
 * Runs one request's decks as ConversionJobs on the shared scheduler and calls done when the
 * result is in place. A first job covers every deck. If decks failed because their helper was lost
 * and no stop was asked, a second job retries just those in a retry subfolder, and its end calls
 * done. outcomes and slidesRendered read each deck's result from the retry when it was retried,
 * else from the first job. The first job's slide counts may stop everything as TooManySlides, and
 * slideDone keeps each deck's progress under a mutex.
 */
#include "server/conversion/RequestConversion.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "helpers/OfficeOptions.h"
#include "render/RenderScheduler.h"
#include "server/upload/DeckSniff.h"

namespace dw::server {

// The handlers run directly on the job's emitting thread. fetch_add returns the count before the
// add, so with maxSlides 100 and 80 counted, a deck of 30 makes 110 and stops the request.
RequestConversion::RequestConversion(std::vector<UploadedDeck> decks, const PictureOptions& options,
                                     QString outFolder, int maxSlides, RenderScheduler& scheduler,
                                     std::function<void()> done)
    : decks_(std::move(decks)),
      options_(options),
      outFolder_(std::move(outFolder)),
      maxSlides_(maxSlides),
      scheduler_(scheduler),
      done_(std::move(done)),
      doneByDeck_(decks_.size(), 0) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        all.push_back(i);
    }
    job_ = makeJob(all, outFolder_);
    QObject::connect(
        job_.get(), &ConversionJob::fileCounted, job_.get(),
        [this](int, int slides) {
            started_ = true;
            if (slidesCounted_.fetch_add(slides) + slides > maxSlides_) {
                stop(StopReason::TooManySlides);
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        job_.get(), &ConversionJob::finished, job_.get(), [this] { firstJobFinished(); },
        Qt::DirectConnection);
}

// The retry is destroyed before the first job.
RequestConversion::~RequestConversion() {
    retry_.reset();
    job_.reset();
}

// done is the deck's count so far and replaces the last one; an index past the decks is ignored.
void RequestConversion::slideWritten(std::size_t deck, int done) {
    const std::lock_guard lock(progressMutex_);
    if (deck < doneByDeck_.size()) {
        doneByDeck_[deck] = done;
    }
}

int RequestConversion::slidesDone() const {
    const std::lock_guard lock(progressMutex_);
    int done = 0;
    for (const int n : doneByDeck_) {
        done += n;
    }
    return done;
}

// Every job lists every deck, and those not in decks are marked namedOnly, so index i in either
// job's results means deck i, as resultOf reads them.
std::unique_ptr<ConversionJob> RequestConversion::makeJob(const std::vector<std::size_t>& decks,
                                                          const QString& folder) {
    ConversionParams params;
    const bool syntheticBackend = officeBackendFromEnvironment() == kSyntheticBackend;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        JobFile file;
        file.path = decks_[i].path;
        // Written under a name of the service's own, shown under the upload's.
        file.storedAs = StoredAs{QStringLiteral("upload-%1").arg(i + 1), decks_[i].name};
        file.namedOnly = std::find(decks.begin(), decks.end(), i) == decks.end();
        // A file that does not look like a presentation stays in the job with a refusal, so it
        // still has a result of its own.
        if (!mayBePresentation(decks_[i].path, syntheticBackend)) {
            file.refusal = Failure(
                QStringLiteral("The file \"%1\" is not a presentation.").arg(decks_[i].name),
                FailureKind::NotAPresentation);
        }
        params.files.push_back(std::move(file));
    }
    params.options.folder = folder;
    params.baseNames = BaseNames::Visible;
    applyPictureOptions(options_, params);
    auto job = std::make_unique<ConversionJob>(std::move(params), scheduler_);
    QObject::connect(
        job.get(), &ConversionJob::slideDone, job.get(),
        [this](int index, int done, int) {
            if (index >= 0) {
                slideWritten(static_cast<std::size_t>(index), done);
            }
        },
        Qt::DirectConnection);
    return job;
}

// A deck counts as lost only when it failed, was not stopped, and its first cause is HelperLost.
std::vector<std::size_t> RequestConversion::lostDecks() const {
    std::vector<std::size_t> lost;
    const std::vector<FileResult>& results = job_->results();
    for (std::size_t i = 0; i < results.size() && i < decks_.size(); ++i) {
        const std::vector<StepFailure> causes = results[i].causes();
        if (results[i].status == FileResult::Status::Failed && !results[i].stopped &&
            !causes.empty() && causes.front().kind == FailureKind::HelperLost) {
            lost.push_back(i);
        }
    }
    return lost;
}

// Runs when the first job ends. Without lost decks, or once a stop reason is set, done is called
// at once. Otherwise there is exactly one retry, whose end calls done with no further check.
void RequestConversion::firstJobFinished() {
    const std::vector<std::size_t> lost = lostDecks();
    if (lost.empty() || reason_.load() != StopReason::None) {
        done_();
        return;
    }
    // The pictures of the first try stay where they are; the retry writes into a folder of
    // its own, so that neither overwrites the other's.
    const QString folder = outFolder_ + QStringLiteral("/retry");
    QDir().mkpath(folder);
    std::unique_ptr<ConversionJob> retry = makeJob(lost, folder);
    QObject::connect(
        retry.get(), &ConversionJob::finished, retry.get(), [this] { done_(); },
        Qt::DirectConnection);
    {
        // The stop reason is checked again under jobsMutex_. stop sets the reason before taking
        // the same mutex, so either stop finds retry_ or this check finds the reason, and the
        // retry is asked to stop either way.
        const std::lock_guard lock(jobsMutex_);
        retried_ = lost;
        retry_ = std::move(retry);
        if (reason_.load() != StopReason::None) {
            retry_->requestStop();
        }
    }
    retry_->start();
}

void RequestConversion::start() {
    job_->start();
}

// Only the first reason is kept and later calls return at once. job_ is asked to stop outside the
// mutex, since it is set in the constructor and never replaced.
void RequestConversion::stop(StopReason reason) {
    StopReason none = StopReason::None;
    if (!reason_.compare_exchange_strong(none, reason)) {
        return;
    }
    job_->requestStop();
    const std::lock_guard lock(jobsMutex_);
    if (retry_) {
        retry_->requestStop();
    }
}

// A deck with no result in its job is reported failed and stopped, so it earns no error of its
// own.
FileResult RequestConversion::resultOf(std::size_t i) const {
    const bool retried = std::find(retried_.begin(), retried_.end(), i) != retried_.end();
    const std::vector<FileResult>& results = retried ? retry_->results() : job_->results();
    if (i < results.size()) {
        return results[i];
    }
    FileResult never;
    never.index = static_cast<int>(i);
    never.status = FileResult::Status::Failed;
    never.stopped = true;
    return never;
}

// Picture names pair with files by position, and an absent name gives an empty string. In the
// message, the retry folder is stripped before the plain folder: in the other order,
// outFolder_/retry/x.png would read retry/x.png.
std::vector<DeckOutcome> RequestConversion::outcomes() const {
    std::vector<DeckOutcome> out;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        DeckOutcome outcome;
        outcome.name = decks_[i].name;
        outcome.result = resultOf(i);
        for (qsizetype k = 0; k < outcome.result.pictures.size(); ++k) {
            outcome.pictures.push_back(
                {outcome.result.pictureNames.value(k), outcome.result.pictures[k]});
        }
        if (outcome.result.status == FileResult::Status::Failed) {
            const std::vector<StepFailure> causes = outcome.result.causes();
            if (!causes.empty()) {
                outcome.cause = causes.front().kind;
                // The service's own names for the upload never reach the client.
                QString message = causes.front().description;
                message.replace(decks_[i].path, decks_[i].name);
                message.replace(QFileInfo(decks_[i].path).fileName(), decks_[i].name);
                message.replace(outFolder_ + QStringLiteral("/retry/"), QString());
                message.replace(outFolder_ + QLatin1Char('/'), QString());
                outcome.message = message;
            }
        }
        out.push_back(std::move(outcome));
    }
    return out;
}

// Only decks that converted count, and retried ones count by their retry's result.
int RequestConversion::slidesRendered() const {
    int slides = 0;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        const FileResult result = resultOf(i);
        slides += result.status == FileResult::Status::Converted ? result.slides : 0;
    }
    return slides;
}

}  // namespace dw::server
