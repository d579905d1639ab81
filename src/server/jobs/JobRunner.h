#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include <QJsonObject>
#include <QString>

#include "job/PictureOptions.h"
#include "server/http/HttpError.h"
#include "server/upload/FormUpload.h"

namespace dw {
class RenderScheduler;
}

namespace dw::server {

class ConversionQueue;
class JobStore;
class Metrics;
class PrivateFolder;
class RequestConversion;
class ResultStore;

struct JobSettings {
    std::chrono::seconds timeout{120};   // from the job's start to its end
    std::chrono::seconds lifetime{600};  // a finished job's record and pictures
    int maxSlides = 500;
};

// Asynchronous jobs: a conversion that goes on after the request that brought it was answered
// (202), on the same helpers and in the same queue as the others. Its record (JobStore) says
// how far it is, and once it is done its files' results with links to its pictures, kept in
// the result store for the job's lifetime; a client asks any replica. A job ends by itself,
// past its time, or when cancelled (here, or by a mark another replica left); its callback,
// if it named one, is then POSTed its record. Any thread; tick() from the watchdog.
class JobRunner {
  public:
    struct Parts {
        JobStore& jobs;
        ResultStore& results;
        ConversionQueue& queue;
        Metrics& metrics;
        RenderScheduler& scheduler;
        JobSettings settings;
    };
    explicit JobRunner(Parts parts);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Starts a job on an upload taken in whole: its record, or the refusal it earns (the
    // queue is full).
    std::variant<QJsonObject, HttpError> start(std::shared_ptr<PrivateFolder> folder,
                                               std::vector<UploadedDeck> decks,
                                               const PictureOptions& options, QString callback);

    // The record of a job, as a client sees it; nothing for none.
    std::optional<QJsonObject> record(const QString& id) const;
    // The id of a finished job's pictures in the result store.
    std::optional<QString> resultsOf(const QString& id) const;
    enum class Cancel { NoSuchJob, Removed, Cancelling };
    // DELETE: a finished job is removed with its pictures; a running one is stopped.
    Cancel cancel(const QString& id);

    // Writes the running jobs' progress, stops those cancelled or past their time, lets go of
    // those finished, and sweeps the records whose time has passed.
    void tick(std::chrono::steady_clock::time_point now);
    // The service stops: every job still running ends (failed, shutting_down).
    void stopAll();
    int running() const;

  private:
    struct Run;
    QJsonObject progressRecord(const Run& run) const;
    void finished(Run& run);
    void report(Run& run, const QJsonObject& record);

    Parts parts_;
    mutable std::mutex mutex_;
    std::map<QString, std::unique_ptr<Run>> runs_;
    std::chrono::steady_clock::time_point nextProgress_{};
};

// The URL of a job's record.
QString jobLocation(const QString& id);

}  // namespace dw::server
