#include "server/conversion/RequestConversion.h"

#include <QDir>
#include <QFileInfo>

#include "helpers/OfficeOptions.h"
#include "job/OutputClaims.h"
#include "render/RenderScheduler.h"
#include "server/upload/DeckSniff.h"

namespace dw::server {

namespace {

QString diskBase(std::size_t index) {
    return QStringLiteral("upload-%1").arg(index + 1);
}

}  // namespace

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
    OutputClaims claims;
    const bool whole = options.mode == SaveMode::AllSlidesOneImage;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        // A folder of its own for each upload: two uploads of one name are told apart by it.
        const QString asGiven = QStringLiteral("/%1/%2").arg(i + 1).arg(decks_[i].name);
        answerBases_.push_back(claims.claim(QStringLiteral("/"), asGiven, whole).base);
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

RequestConversion::~RequestConversion() {
    retry_.reset();
    job_.reset();
}

void RequestConversion::slideWritten(std::size_t deck, int done) {
    const std::lock_guard lock(progressMutex_);
    doneByDeck_[deck] = done;
}

int RequestConversion::slidesDone() const {
    const std::lock_guard lock(progressMutex_);
    int done = 0;
    for (const int n : doneByDeck_) {
        done += n;
    }
    return done;
}

std::unique_ptr<ConversionJob> RequestConversion::makeJob(const std::vector<std::size_t>& decks,
                                                          const QString& folder) {
    ConversionParams params;
    const bool syntheticBackend = officeBackendFromEnvironment() == kSyntheticBackend;
    for (const std::size_t i : decks) {
        JobFile file;
        file.path = decks_[i].path;
        file.prefix = folder + QLatin1Char('/');
        file.base = diskBase(i);
        if (!mayBePresentation(decks_[i].path, syntheticBackend)) {
            file.refusal = Failure(
                QStringLiteral("The file \"%1\" is not a presentation.").arg(decks_[i].name));
        }
        params.files.push_back(std::move(file));
    }
    applyPictureOptions(options_, params);
    auto job = std::make_unique<ConversionJob>(std::move(params), scheduler_);
    // The job's index of a file is its place in decks; a deck converted again counts afresh.
    QObject::connect(
        job.get(), &ConversionJob::slideDone, job.get(),
        [this, decks](int index, int done, int) {
            if (index >= 0 && static_cast<std::size_t>(index) < decks.size()) {
                slideWritten(decks[static_cast<std::size_t>(index)], done);
            }
        },
        Qt::DirectConnection);
    return job;
}

std::vector<std::size_t> RequestConversion::lostDecks() const {
    std::vector<std::size_t> lost;
    const std::vector<FileResult>& results = job_->results();
    for (std::size_t i = 0; i < results.size() && i < decks_.size(); ++i) {
        const std::vector<StepFailure> causes = results[i].causes();
        if (results[i].status == FileResult::Status::Failed && !results[i].stopped &&
            !causes.empty() && causeOf(causes.front()) == FailureCause::HelperLost) {
            lost.push_back(i);
        }
    }
    return lost;
}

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

FileResult RequestConversion::resultOf(std::size_t i) const {
    for (std::size_t r = 0; r < retried_.size(); ++r) {
        if (retried_[r] == i && r < retry_->results().size()) {
            FileResult result = retry_->results()[r];
            result.index = static_cast<int>(i);
            return result;
        }
    }
    const std::vector<FileResult>& results = job_->results();
    if (i < results.size()) {
        return results[i];
    }
    FileResult never;
    never.index = static_cast<int>(i);
    never.status = FileResult::Status::Failed;
    never.stopped = true;
    return never;
}

std::vector<DeckOutcome> RequestConversion::outcomes() const {
    std::vector<DeckOutcome> out;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        DeckOutcome outcome;
        outcome.name = decks_[i].name;
        outcome.result = resultOf(i);
        const QString base = diskBase(i);
        for (const QString& picture : outcome.result.pictures) {
            // "upload-2_Slide3.jpg" -> the answer's base + "_Slide3.jpg".
            const QString fileName = QFileInfo(picture).fileName();
            outcome.pictures.push_back({answerBases_[i] + fileName.mid(base.size()), picture});
        }
        if (outcome.result.status == FileResult::Status::Failed) {
            const std::vector<StepFailure> causes = outcome.result.causes();
            if (!causes.empty()) {
                outcome.cause = causeOf(causes.front());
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

int RequestConversion::slidesRendered() const {
    int slides = 0;
    for (std::size_t i = 0; i < decks_.size(); ++i) {
        const FileResult result = resultOf(i);
        slides += result.status == FileResult::Status::Converted ? result.slides : 0;
    }
    return slides;
}

}  // namespace dw::server
