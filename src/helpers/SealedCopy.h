#pragma once

#include "util/UniqueFd.h"

namespace dw {

// A copy of a file's bytes that nobody can change, for handing to a helper instead of the
// user's own file: through a descriptor of the user's file a helper could change its mode,
// owner and times (the rights of the file's owner need no write access). The copy is a file
// in memory of no folder, sealed against writes and size changes (memfd); where the system
// offers none, an unnamed file of ours in the temporary folder, handed over read-only.
// Invalid, with errno set, when no copy could be made.
UniqueFd sealedCopyOf(int descriptor);

}  // namespace dw
