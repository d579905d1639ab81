#pragma once

#include <string>
#include <string_view>

#include "util/UniqueFd.h"

namespace dw {

// Who owns a helper's profile folder, so that a program that was killed before it could
// remove its helpers' folders (SIGKILL, a crash, the machine's memory running out) leaves
// them to the next start to remove. The owner holds a lock on a file in the folder for as
// long as it lives; the kernel lets go of the lock when the owner's process ends, whatever
// the way, so no process id is trusted (ids are given out again).

// Marks folder as this process's: the lock file, made and locked under another name and then
// put in place, so that no sweep ever sees it unlocked. The returned descriptor holds the
// lock; close it once the folder is gone. Invalid when the folder could not be marked.
UniqueFd claimProfileFolder(const std::string& folder);

// Removes the folders in parent whose names start with prefix that belong to this user,
// carry an owner's lock file, and whose owner has gone. Folders of other users, folders
// without a lock file (not made by this program) and folders whose owner lives are left
// alone. Symbolic links are never followed.
void sweepAbandonedFolders(const std::string& parent, std::string_view prefix);

// The same for the helpers' profile folders ("dapplewick-office-*").
void sweepAbandonedProfiles(const std::string& parent);

}  // namespace dw
