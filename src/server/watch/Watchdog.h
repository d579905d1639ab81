#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dw::server {

class ConnectionWatch;
class ConversionQueue;
class JobRunner;
class ResultStore;
class RequestLog;
class UploadPool;

// A thread that looks ten times a second at what has no event of its own to wake the service:
// clients too slow with their headers, uploads too slow or past their time, conversions past
// their time or whose client went away, pictures kept for links whose time has passed, and the
// log's counts of refusals.
class Watchdog {
  public:
    struct Parts {
        ConnectionWatch& connections;
        ConversionQueue& queue;
        UploadPool& uploads;
        ResultStore& store;
        JobRunner& jobs;
        RequestLog& log;
        std::chrono::seconds headerTimeout;
    };
    explicit Watchdog(Parts parts);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    void watch();

    Parts parts_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace dw::server
