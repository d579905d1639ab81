/*
 * The first abort sets the flag and writes one to the eventfd, making it readable for waiters;
 * later calls do nothing.
 */
#include "helpers/StartAbort.h"

#include <sys/eventfd.h>

#include <cstdint>

namespace dw {

StartAbort::StartAbort() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void StartAbort::abort() {
    if (aborted_.exchange(true) || !event_.valid()) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event_.get(), &one, sizeof one);
}

}  // namespace dw
