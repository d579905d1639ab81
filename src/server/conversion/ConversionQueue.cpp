/*
 * Decides whether a new conversion may be held and tracks those held until they end. Requests are
 * counted through admit and released, jobs through admitJob and jobEnded, and refusal answers 503
 * while draining or once held_ reaches capacity_. Request conversions are also kept in converting_
 * while their connection is suspended, so that enforce can stop those past their deadline or whose
 * client hung up. Every state change happens under mutex_ and wakes changed_, on which drain and
 * stopAll wait.
 */
#include "server/conversion/ConversionQueue.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "server/Request.h"

namespace dw::server {

// Helpers are kept at least 1 so that retryAfter never divides by zero.
ConversionQueue::ConversionQueue(int capacity, int helpers)
    : capacity_(capacity), helpers_(std::max(helpers, 1)) {}

namespace {

// The conversions whose ends measure the drain rate, and how far back they may lie.
constexpr std::size_t kRateSample = 32;
constexpr std::chrono::seconds kRateWindow{120};

}  // namespace

int ConversionQueue::retryAfter() const {
    // When a place is likely free again: at the rate the recent conversions finished, or
    // before enough have, from how long they take on the helpers there are.
    double seconds = 0;
    // With five ends spread over 8 seconds, a place frees every 8 / 4 = 2 seconds.
    if (ends_.size() >= 2 && ends_.back() > ends_.front()) {
        const double span = std::chrono::duration<double>(ends_.back() - ends_.front()).count();
        seconds = span / static_cast<double>(ends_.size() - 1);
    } else {
        // With 5 held on 2 helpers averaging 3 seconds, ceil(2.5) = 3 waves give 9 seconds.
        const double waves = std::ceil(static_cast<double>(held_) / helpers_);
        seconds = averageSeconds_ * std::max(waves, 1.0);
    }
    // The clamp keeps the hint between 1 and 120 seconds, even when there is no history yet.
    return std::clamp(static_cast<int>(std::ceil(seconds)), 1, 120);
}

// Callers hold mutex_, so the checks and the increment that follows them in admit and admitJob
// happen as one step.
std::optional<HttpError> ConversionQueue::refusal() const {
    if (draining_) {
        return HttpError{503, QStringLiteral("shutting_down"),
                         QStringLiteral("The service is shutting down; try again."), 1};
    }
    if (held_ >= capacity_) {
        return HttpError{503, QStringLiteral("queue_full"),
                         QStringLiteral("The service is busy; try again later."), retryAfter()};
    }
    return std::nullopt;
}

std::optional<HttpError> ConversionQueue::refusalNow() const {
    const std::lock_guard lock(mutex_);
    return refusal();
}

std::optional<HttpError> ConversionQueue::admit(Request& request) {
    const std::lock_guard lock(mutex_);
    if (auto refused = refusal()) {
        return refused;
    }
    ++held_;
    // counted tells released to give the place back; a refused request never had one.
    request.counted = true;
    return std::nullopt;
}

bool ConversionQueue::closing() const {
    const std::lock_guard lock(mutex_);
    return closing_;
}

bool ConversionQueue::draining() const {
    const std::lock_guard lock(mutex_);
    return draining_;
}

// suspended_ counts paused connections, and the suspended flag makes resumed lower it only once
// per request.
void ConversionQueue::converting(Request& request) {
    const std::lock_guard lock(mutex_);
    converting_.insert(&request);
    request.suspended = true;
    ++suspended_;
    if (closing_) {
        // Came in while the service began to stop: it ends at once, answered 503.
        request.conversion->stop(StopReason::ShuttingDown);
    }
}

void ConversionQueue::finishedAfter(double seconds) {
    // A moving average: an average of 10 s followed by a 20 s conversion gives 12 s.
    averageSeconds_ = 0.8 * averageSeconds_ + 0.2 * seconds;
    const Clock::time_point now = Clock::now();
    ends_.push_back(now);
    // Only the last 32 ends within the last two minutes remain, so the rate follows recent load.
    while (ends_.size() > kRateSample || now - ends_.front() > kRateWindow) {
        ends_.pop_front();
    }
}

void ConversionQueue::converted(Request& request, double seconds) {
    {
        const std::lock_guard lock(mutex_);
        // This does not lower held_; the place stays taken until released is called for the
        // request.
        converting_.erase(&request);
        finishedAfter(seconds);
    }
    changed_.notify_all();
}

std::optional<HttpError> ConversionQueue::admitJob() {
    const std::lock_guard lock(mutex_);
    if (auto refused = refusal()) {
        return refused;
    }
    ++held_;
    return std::nullopt;
}

void ConversionQueue::jobEnded(double seconds) {
    {
        const std::lock_guard lock(mutex_);
        // Jobs have no Request, so their place is given back here directly.
        --held_;
        finishedAfter(seconds);
    }
    changed_.notify_all();
}

void ConversionQueue::resumed(Request& request) {
    {
        const std::lock_guard lock(mutex_);
        if (request.suspended) {
            request.suspended = false;
            --suspended_;
        }
    }
    changed_.notify_all();
}

void ConversionQueue::released(Request& request) {
    {
        const std::lock_guard lock(mutex_);
        if (request.counted) {
            --held_;
        }
    }
    changed_.notify_all();
}

void ConversionQueue::enforce(Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    std::vector<pollfd> watched;
    std::vector<Request*> requests;
    for (Request* request : converting_) {
        if (now > request->deadline) {
            request->conversion->stop(StopReason::TimedOut);
        }
        // Only requests with an open socket are polled; a timeout of 0 makes the poll return at
        // once.
        if (request->fd >= 0) {
            watched.push_back({request->fd, POLLRDHUP, 0});
            requests.push_back(request);
        }
    }
    // A poll error or no events means no client is treated as gone.
    if (watched.empty() || ::poll(watched.data(), watched.size(), 0) <= 0) {
        return;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
        if ((watched[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            requests[i]->conversion->stop(StopReason::ClientGone);
        }
    }
}

bool ConversionQueue::drain(std::chrono::seconds within) {
    std::unique_lock lock(mutex_);
    draining_ = true;
    // Returns false if conversions are still held when the time runs out.
    return changed_.wait_for(lock, within, [&] { return held_ == 0; });
}

void ConversionQueue::stopAll() {
    std::unique_lock lock(mutex_);
    draining_ = true;
    closing_ = true;  // an upload that ends now starts no conversion
    for (Request* request : converting_) {
        request->conversion->stop(StopReason::ShuttingDown);
    }
    // The library may only stop once every connection is resumed; the answers then go out
    // (uploads still coming in are cut off when it stops).
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return suspended_ == 0; });
    // This second wait covers the held places, which are given back only as requests are released.
    changed_.wait_for(lock, std::chrono::seconds(2), [&] { return held_ == 0; });
}

int ConversionQueue::held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

// Counts requests in converting_ whose conversion has not started yet.
int ConversionQueue::waiting() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(converting_.begin(), converting_.end(),
                      [](const Request* r) { return !r->conversion->started(); }));
}

}  // namespace dw::server
