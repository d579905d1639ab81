#pragma once

#include <mutex>
#include <optional>

#include <QString>

#include "report/Failure.h"
#include "server/http/Answer.h"
#include "server/http/Routes.h"

namespace dw {
class HelperCensus;
class RenderScheduler;
}  // namespace dw

namespace dw::server {

class ConversionQueue;
class ResultStore;
class Metrics;
class UploadPool;

// GET /health, /ready, /metrics and /version: whether the service lives, whether it can take
// work (not draining, its helpers started, and one running that is not stopped, or none
// running and nothing against starting one), its counters, and the versions. None of them
// waits for anything but a short lock.
class Probes {
  public:
    struct Parts {
        int helpers = 1;
        const ConversionQueue& queue;
        const UploadPool& uploads;
        const ResultStore& store;
        const Metrics& metrics;
        const RenderScheduler& scheduler;
        const HelperCensus& census;
    };
    explicit Probes(Parts parts) : parts_(parts) {}

    // The helpers' warm-up has ended: with the failure when none could be started.
    void warmedUp(const std::optional<Failure>& failure);

    // The answer to route; 404 for one that is no probe.
    Answer answer(Route route) const;

  private:
    Answer ready() const;
    Answer metrics() const;
    static Answer health();
    Answer version() const;

    Parts parts_;
    mutable std::mutex mutex_;
    bool warmed_ = false;
    std::optional<QString> unavailable_;  // why no helper can be started
};

}  // namespace dw::server
