#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

#include "server/http/HttpError.h"

namespace dw::server {

struct Request;

// The conversion requests the service holds, from their headers to their end: how many it
// takes at once (the next is told 503 with when to come back), those converting (each
// suspended on the library's side until its answer is made), and the drain and stop of
// SIGTERM. Any thread.
class ConversionQueue {
  public:
    using Clock = std::chrono::steady_clock;

    ConversionQueue(int capacity, int helpers);

    // The refusal a request would earn now (draining, full), counting nothing: a request is
    // told at its headers rather than after its upload when it can be.
    std::optional<HttpError> refusalNow() const;
    // Its upload is whole: counts it against the queue, or the refusal it earns.
    std::optional<HttpError> admit(Request& request);
    // No conversion may start any more (the service stops).
    bool closing() const;
    bool draining() const;

    // Its conversion starts: held as converting and suspended (stopped at once when the
    // service began to stop meanwhile).
    void converting(Request& request);
    // Its conversion has finished after seconds (Retry-After follows how fast they finish).
    void converted(Request& request, double seconds);
    // The library has it back (resumed, or ended for a client that went).
    void resumed(Request& request);
    // It has ended.
    void released(Request& request);

    // A job (its upload whole, its request answered 202): counted like a request until
    // jobEnded, or the refusal it earns.
    std::optional<HttpError> admitJob();
    void jobEnded(double seconds);

    // Stops conversions past their time and those whose client went away.
    void enforce(Clock::time_point now);

    // SIGTERM: no new request is taken; true once none is held, within the time given.
    bool drain(std::chrono::seconds within);
    // Stops what still runs and waits briefly for its answers to go out.
    void stopAll();

    int held() const;
    // Requests whose files wait for a helper.
    int waiting() const;

  private:
    std::optional<HttpError> refusal() const;
    void finishedAfter(double seconds);
    int retryAfter() const;

    const int capacity_;
    const int helpers_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Request*> converting_;       // suspended while their conversion runs
    int held_ = 0;                        // conversion requests from their headers to their end
    int suspended_ = 0;                   // connections suspended for a conversion, not yet resumed
    double averageSeconds_ = 5;           // of recent conversions, for Retry-After
    std::deque<Clock::time_point> ends_;  // the recent conversions' ends: the drain rate
    bool draining_ = false;               // /ready says no, no new request is taken
    bool closing_ = false;                // what is held is stopped, no conversion starts
};

}  // namespace dw::server
