#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include <QJsonObject>
#include <QString>

namespace dw::server {

// The records of asynchronous jobs, one JSON file each in the jobs folder beside the kept
// results (the fleet's shared folder, when there is one), so that any replica answers for a
// job whichever one runs it. The replica that runs a job rewrites its record as it goes
// (atomically) and looks for the cancel mark another replica may leave; whichever replica
// sweeps removes the records whose time has passed. Any thread.
class JobStore {
  public:
    explicit JobStore(QString folder) : folder_(std::move(folder)) {}

    bool prepare(QString* error);

    bool write(const QString& id, const QJsonObject& record);
    std::optional<QJsonObject> read(const QString& id) const;
    void remove(const QString& id);

    // DELETE from any replica: the one that runs the job stops it.
    void markCancelled(const QString& id);
    bool cancelMarked(const QString& id) const;

    // Removes the records past their "expires" (Unix seconds), and their cancel marks; the
    // id of each record removed is handed to removed (to remove its results too).
    template <typename Removed>
    void sweep(std::chrono::steady_clock::time_point now, Removed&& removed);

  private:
    QString recordPath(const QString& id) const;
    QString markPath(const QString& id) const;
    std::vector<QString> expired();

    const QString folder_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point nextSweep_{};
};

template <typename Removed>
void JobStore::sweep(std::chrono::steady_clock::time_point now, Removed&& removed) {
    {
        const std::lock_guard lock(mutex_);
        if (now < nextSweep_) {
            return;
        }
        nextSweep_ = now + std::chrono::seconds(5);
    }
    for (const QString& id : expired()) {
        const std::optional<QJsonObject> record = read(id);
        remove(id);
        if (record) {
            removed(*record);
        }
    }
}

}  // namespace dw::server
