#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace dw {

// The helper processes this program has started and not yet waited for, with their profile
// folders, for the whole process: what a program that is interrupted ends and removes before
// it ends itself. Safe to use from any thread. Folders and processes are made under the
// registry's lock, so an interruption never finds one made but not recorded.

// Makes a profile folder from pattern (mkdtemp; "XXXXXX" filled in place), marked as this
// process's until the record is done (ProfileOwnership.h), and records it. The first call of
// a process first removes the folders beside it that programs killed before left behind.
// Returns the record's number, or -1 with errno set.
int makeHelperProfile(std::string& pattern);

// Starts the record's helper with spawn, which returns its process id (or -1), and records it.
pid_t spawnHelper(int record, const std::function<pid_t()>& spawn);

// The helper has ended and is about to be waited for: from then on its number may be given to
// another process, which must never be signalled in its place.
void forgetHelperProcess(int record);

// The helper's profile folder has been removed: the record is done.
void forgetHelper(int record);

// Kills every recorded helper, waits for it (briefly: a helper stuck in the kernel is left)
// and removes its profile folder. For a program that is ending: from then on no helper can be
// recorded, and a thread that tries waits for good. Gives up after two seconds when a helper
// being started keeps the registry (its program stopped before it could run).
void endHelpers();

}  // namespace dw
