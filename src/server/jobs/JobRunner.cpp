/*
 * Runs asynchronous jobs. start() records a job in the JobStore, keeps its Run in runs_ and starts
 * its conversion. The conversion thread calls finished(), which keeps the pictures, writes the
 * final record and POSTs the callback. tick() rewrites progress every 250 ms, stops runs that are
 * past their time or marked cancelled, and frees finished runs outside the lock. record(),
 * resultsOf() and cancel() work on the stored record, so they answer for jobs that any replica
 * runs.
 */
#include "server/jobs/JobRunner.h"

#include <QJsonDocument>

#include "server/Responder.h"
#include "server/conversion/ConversionQueue.h"
#include "server/conversion/ConvertAnswer.h"
#include "server/conversion/RequestConversion.h"
#include "server/jobs/Callback.h"
#include "server/jobs/JobStore.h"
#include "server/log/RequestId.h"
#include "server/probes/Metrics.h"
#include "server/store/PrivateFolder.h"
#include "server/store/ResultStore.h"

namespace dw::server {

namespace {

// Progress records, and with them the check for cancel marks, are written at most this often.
constexpr std::chrono::milliseconds kProgressEvery{250};
// A running job's record not written again for this long was left by a replica that stopped.
constexpr qint64 kLostAfterSeconds = 30;
constexpr int kCallbackSeconds = 10;

// Strips the store-only fields from a record before a client or a callback sees it.
QJsonObject withoutInternals(QJsonObject record) {
    record.remove(QStringLiteral("resultsId"));
    record.remove(QStringLiteral("callback"));
    return record;
}

bool finishedState(const QString& state) {
    return state == QStringLiteral("done") || state == QStringLiteral("failed") ||
           state == QStringLiteral("cancelled");
}

}  // namespace

QString jobLocation(const QString& id) {
    return QStringLiteral("/v1/jobs/") + id;
}

struct JobRunner::Run {
    QString id;
    std::shared_ptr<PrivateFolder> folder;  // the uploads and the pictures as they are made
    std::unique_ptr<RequestConversion> conversion;
    PictureOptions options;
    QString callback;
    qint64 created = 0;
    std::chrono::steady_clock::time_point started;
    std::atomic<bool> done{false};
};

JobRunner::JobRunner(Parts parts) : parts_(parts) {}

JobRunner::~JobRunner() {
    stopAll();
    // The runs are moved out under the lock and destroyed after it is released. A conversion whose
    // finished() is still running needs mutex_ while its thread is waited for.
    std::map<QString, std::unique_ptr<Run>> runs;
    {
        const std::lock_guard lock(mutex_);
        runs.swap(runs_);
    }
    // Each conversion's thread is waited for as its run goes.
}

std::variant<QJsonObject, HttpError> JobRunner::start(std::shared_ptr<PrivateFolder> folder,
                                                      std::vector<UploadedDeck> decks,
                                                      const PictureOptions& options,
                                                      QString callback) {
    if (auto refused = parts_.queue.admitJob()) {
        return *refused;
    }
    auto run = std::make_unique<Run>();
    run->id = randomHex(16);
    run->folder = std::move(folder);
    run->options = options;
    run->callback = std::move(callback);
    run->created = unixNow();
    run->started = std::chrono::steady_clock::now();
    // The conversion's callback captures the Run by pointer. This is sound because tick() only
    // frees a Run after finished() has set done.
    Run* raw = run.get();
    run->conversion = std::make_unique<RequestConversion>(
        std::move(decks), options, run->folder->path(), parts_.settings.maxSlides, parts_.scheduler,
        [this, raw] { finished(*raw); });
    // The record is written before the run is listed and started, so a client asking right after
    // the 202 already finds it.
    const QJsonObject record = progressRecord(*run);
    parts_.jobs.write(run->id, record);
    {
        const std::lock_guard lock(mutex_);
        runs_[run->id] = std::move(run);
    }
    // Started only after the Run is in runs_, so cancel() and tick() can reach it from the first
    // slide on.
    raw->conversion->start();
    return withoutInternals(record);
}

QJsonObject JobRunner::progressRecord(const Run& run) const {
    const qint64 now = unixNow();
    return {{QStringLiteral("id"), run.id},
            {QStringLiteral("state"),
             run.conversion->started() ? QStringLiteral("running") : QStringLiteral("queued")},
            {QStringLiteral("slidesDone"), run.conversion->slidesDone()},
            {QStringLiteral("slidesTotal"), run.conversion->slidesCounted()},
            {QStringLiteral("created"), run.created},
            {QStringLiteral("updated"), now},
            // However it ends, it ends within its time: a record its replica left is swept.
            {QStringLiteral("expires"),
             run.created + parts_.settings.timeout.count() + parts_.settings.lifetime.count()},
            {QStringLiteral("location"), jobLocation(run.id)}};
}

void JobRunner::finished(Run& run) {
    const std::vector<DeckOutcome> outcomes = run.conversion->outcomes();
    AnswerChoice choice;
    choice.timeoutSeconds = static_cast<int>(parts_.settings.timeout.count());
    choice.maxSlides = parts_.settings.maxSlides;
    const StopReason stopped = run.conversion->stopReason();
    std::optional<HttpError> error = conversionError(outcomes, stopped, choice);
    std::optional<KeptResults> kept;
    const std::vector<KeptPicture> pictures = convertedPictures(outcomes);
    // Pictures are kept only for a run that was not stopped. A cancelled, timed-out or shut-down
    // job keeps none.
    if (!pictures.empty() && stopped == StopReason::None) {
        QString why;
        kept = parts_.results.keep(pictures, parts_.settings.lifetime, &why);
        // A storage failure becomes the job's error only when the conversion itself had none.
        if (!kept && !error) {
            error = HttpError{500, QStringLiteral("storage_failed"),
                              QStringLiteral("The pictures could not be kept: %1.").arg(why)};
        }
    }
    for (const DeckOutcome& outcome : outcomes) {
        if (outcome.cause) {
            parts_.metrics.failed(codeOfKind(*outcome.cause));
        }
    }
    parts_.metrics.slidesRendered(run.conversion->slidesRendered());
    QJsonObject record = progressRecord(run);
    // Without an error the job is "done". With one it is "cancelled" when a cancel stopped it, and
    // "failed" otherwise.
    record[QStringLiteral("state")] = !error ? QStringLiteral("done")
                                      : stopped == StopReason::Cancelled
                                          ? QStringLiteral("cancelled")
                                          : QStringLiteral("failed");
    // A finished record's life starts again now, for the full lifetime.
    record[QStringLiteral("expires")] = unixNow() + parts_.settings.lifetime.count();
    record[QStringLiteral("files")] = filesJson(outcomes, parts_.results, kept);
    if (kept) {
        record[QStringLiteral("resultsId")] = kept->id;
        record[QStringLiteral("pictures")] =
            QString(jobLocation(run.id) + QStringLiteral("/pictures.zip"));
    }
    if (error) {
        record[QStringLiteral("error")] = errorObject(*error);
    }
    {
        // Written under the lock, so that no progress is written over it.
        const std::lock_guard lock(mutex_);
        parts_.jobs.write(run.id, record);
        // Setting done in the same locked section means tick() either wrote its progress before
        // this, or sees done and writes nothing.
        run.done = true;
    }
    parts_.queue.jobEnded(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count());
    // Called outside the lock, so a slow callback, of up to 10 s, holds up nothing but this
    // conversion's thread.
    report(run, record);
}

void JobRunner::report(Run& run, const QJsonObject& record) {
    if (run.callback.isEmpty()) {
        return;
    }
    QString why;
    // Failures are logged only. The callback is tried once and the job's outcome does not change.
    if (!postCallback(run.callback,
                      QJsonDocument(withoutInternals(record)).toJson(QJsonDocument::Compact),
                      kCallbackSeconds, &why)) {
        logLine(QStringLiteral("job %1: its callback failed: %2").arg(run.id, why));
    }
}

std::optional<QJsonObject> JobRunner::record(const QString& id) const {
    std::optional<QJsonObject> record = parts_.jobs.read(id);
    if (!record) {
        return std::nullopt;
    }
    const QString state = record->value(QStringLiteral("state")).toString();
    const qint64 updated = record->value(QStringLiteral("updated")).toInteger();
    // A live replica rewrites a running record every 250 ms. If updated is 1000 and the time is
    // now 1031, the record is answered as failed. The stored record is left as it is.
    if (!finishedState(state) && updated + kLostAfterSeconds < unixNow()) {
        (*record)[QStringLiteral("state")] = QStringLiteral("failed");
        (*record)[QStringLiteral("error")] =
            errorObject({502, QStringLiteral("job_lost"),
                         QStringLiteral("The replica that ran the job stopped before it was "
                                        "done.")});
    }
    return withoutInternals(*record);
}

std::optional<QString> JobRunner::resultsOf(const QString& id) const {
    const std::optional<QJsonObject> record = parts_.jobs.read(id);
    // finished() adds resultsId only when the pictures were kept.
    if (!record || !record->contains(QStringLiteral("resultsId"))) {
        return std::nullopt;
    }
    return record->value(QStringLiteral("resultsId")).toString();
}

JobRunner::Cancel JobRunner::cancel(const QString& id) {
    const std::optional<QJsonObject> found = parts_.jobs.read(id);
    if (!found) {
        return Cancel::NoSuchJob;
    }
    // A finished job is removed together with its pictures.
    if (finishedState(found->value(QStringLiteral("state")).toString())) {
        parts_.results.remove(found->value(QStringLiteral("resultsId")).toString());
        parts_.jobs.remove(id);
        return Cancel::Removed;
    }
    // The mark is written before the local run is looked up. A job that runs on another replica
    // has no Run here and is stopped there by that replica's tick().
    parts_.jobs.markCancelled(id);  // for the replica that runs it, if not this one
    const std::lock_guard lock(mutex_);
    const auto run = runs_.find(id);
    if (run != runs_.end()) {
        run->second->conversion->stop(StopReason::Cancelled);
    }
    return Cancel::Cancelling;
}

void JobRunner::tick(std::chrono::steady_clock::time_point now) {
    std::vector<std::unique_ptr<Run>> ended;
    {
        const std::lock_guard lock(mutex_);
        // nextProgress_ starts at the clock's epoch, so the first tick always writes progress.
        const bool progress = now >= nextProgress_;
        if (progress) {
            nextProgress_ = now + kProgressEvery;
        }
        for (auto it = runs_.begin(); it != runs_.end();) {
            Run& run = *it->second;
            if (run.done) {
                // Finished runs are only collected here. Their conversions are destroyed after the
                // lock is released.
                ended.push_back(std::move(it->second));
                it = runs_.erase(it);
                continue;
            }
            // The timeout is checked on every tick. The cancel mark, being a file lookup, is
            // checked only on progress ticks.
            if (now - run.started > parts_.settings.timeout) {
                run.conversion->stop(StopReason::TimedOut);
            } else if (progress && parts_.jobs.cancelMarked(run.id)) {
                run.conversion->stop(StopReason::Cancelled);
            }
            if (progress) {
                parts_.jobs.write(run.id, progressRecord(run));
            }
            ++it;
        }
    }
    ended.clear();  // their threads have ended: waited for outside the lock
    // The sweep's callback removes the pictures of each record it drops.
    parts_.jobs.sweep(now, [this](const QJsonObject& record) {
        parts_.results.remove(record.value(QStringLiteral("resultsId")).toString());
    });
}

void JobRunner::stopAll() {
    const std::lock_guard lock(mutex_);
    for (auto& [id, run] : runs_) {
        // Only signals each conversion to stop. Each one then ends through finished() as usual.
        run->conversion->stop(StopReason::ShuttingDown);
    }
}

int JobRunner::running() const {
    const std::lock_guard lock(mutex_);
    // Counts finished runs that tick() has not yet collected as well.
    return static_cast<int>(runs_.size());
}

}  // namespace dw::server
