#pragma once

#include <atomic>

#include "util/UniqueFd.h"

namespace dw {

// Ends a helper's start from another thread: the wait for the helper's hello watches this as
// well as the helper, so a run that is stopped does not wait for a start it no longer needs.
// Once aborted it stays so; a start that begins afterwards fails at once. Any thread.
class StartAbort {
  public:
    StartAbort();
    StartAbort(const StartAbort&) = delete;
    StartAbort& operator=(const StartAbort&) = delete;

    void abort();
    bool aborted() const { return aborted_; }
    // Readable once aborted (an eventfd); -1 when none could be had, and then only aborted()
    // tells, between the steps of a start.
    int descriptor() const { return event_.get(); }

  private:
    UniqueFd event_;
    std::atomic<bool> aborted_{false};
};

}  // namespace dw
