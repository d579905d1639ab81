#pragma once

#include <sys/types.h>

#include <functional>

namespace dw {

// Runs spawn (a posix_spawn of a helper) on one thread that lives as long as the process, and
// returns its result. A helper ends by its parent-death signal when the thread that started it
// ends, not the process; started from here, a helper outlives the worker thread that asked
// for it, and can be kept warm for the next.
pid_t onSpawnThread(const std::function<pid_t()>& spawn);

}  // namespace dw
