#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

#include <QtGlobal>

#include "server/http/HttpError.h"

namespace dw::server {

struct UploadPace {
    int capacity = 32;                    // uploads at once
    qint64 minBytesPerSecond = 8 * 1024;  // over every window after the first
    std::chrono::seconds window{10};
    std::chrono::seconds deadline{120};  // the whole upload, from its headers
};

// The uploads coming in, held apart from the conversion queue so that a slow one costs no
// conversion its place: at most so many at once, each to keep a pace (so many bytes in every
// window of seconds) and to be whole by its deadline. The watchdog cuts off one that does not
// (shutting its socket down), and the request is then recorded with the cause. Any thread.
class UploadPool {
  public:
    using Clock = std::chrono::steady_clock;

    explicit UploadPool(UploadPace pace) : pace_(pace) {}

    // Takes an upload in, or the refusal it earns when the pool is full.
    std::optional<HttpError> admit(const void* upload, int fd);
    void received(const void* upload, qint64 bytes);
    // The upload is whole, or has ended otherwise: why the watchdog cut it off, if it did.
    std::optional<HttpError> leave(const void* upload);

    // Cuts off the uploads past their deadline or slower than the pace.
    void enforce(Clock::time_point now);
    int uploading() const;

  private:
    struct Upload {
        int fd = -1;
        Clock::time_point started;
        Clock::time_point windowStart;
        qint64 windowBytes = 0;
        std::optional<HttpError> cut;
    };
    std::optional<HttpError> verdict(const Upload& upload, Clock::time_point now) const;

    const UploadPace pace_;
    mutable std::mutex mutex_;
    std::map<const void*, Upload> uploads_;
};

}  // namespace dw::server
