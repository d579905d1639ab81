#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>

#include <QByteArray>
#include <QString>

namespace dw::server {

// The service's counters, for GET /metrics in Prometheus' text format (version 0.0.4). Any
// thread may count; the gauges are read when the text is made.
class Metrics {
  public:
    struct Gauges {
        int helpers = 0;         // helpers the service may run
        int helpersBusy = 0;     // helpers at work on a presentation now
        int helpersRunning = 0;  // helper processes running now
        int helpersStalled = 0;  // of them stopped (replaced soon)
        int queued = 0;          // requests whose files wait for a helper
        int inProgress = 0;      // conversions held (waiting, converting, answering)
        int uploading = 0;       // uploads being taken in
        int linksHeld = 0;       // answers whose pictures wait for their links to be fetched
    };

    // One request answered: the path's route ("convert", "health" ...), its status, and for
    // conversions how long it took from its headers to its answer.
    void answered(const QString& route, int status);
    void converted(double seconds);
    void slidesRendered(int count);
    void failed(const QString& cause);
    // A connection refused: its client had its connections' worth, none of them idle.
    void connectionRefused();

    QByteArray text(const Gauges& gauges) const;

    // The upper bounds of the conversion duration histogram, in seconds.
    static constexpr std::array<double, 11> kBuckets{0.25, 0.5, 1, 2, 4, 8, 15, 30, 60, 120, 300};

  private:
    mutable std::mutex mutex_;
    std::map<std::pair<QString, int>, quint64> requests_;
    std::array<quint64, kBuckets.size()> buckets_{};
    quint64 durationCount_ = 0;
    double durationSum_ = 0;
    quint64 slides_ = 0;
    std::map<QString, quint64> failures_;
    quint64 connectionsRefused_ = 0;
};

}  // namespace dw::server
