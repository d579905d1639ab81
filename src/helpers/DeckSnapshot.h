#pragma once

#include <sys/stat.h>

#include <memory>

#include <QString>

#include "util/UniqueFd.h"

namespace dw {

// One presentation as every helper of one conversion is handed it: opened once, so that all of
// them read the same file however its path is reused meanwhile (another deck renamed over it),
// and watched, so that one rewritten in place (copied over) is noticed instead of helpers
// reading two different decks. Helpers are handed a sealed copy of its bytes made as it was
// opened (SealedCopy.h), never a descriptor of the user's file; the file itself stays open
// here only to be watched.
class DeckSnapshot {
  public:
    // Only a regular file is opened (opening a device or a named pipe can have effects of its
    // own); for anything else the descriptor is invalid and the helper says what the path is.
    explicit DeckSnapshot(const QString& path);

    // The sealed copy for helpers; -1 when the path was not a regular file that could be
    // opened, or no copy could be made.
    int descriptor() const { return copy_.get(); }

    // Whether its bytes may have changed since it was opened: its size or modification time
    // differ, or its change time does while it still has the names it had (a file renamed
    // over loses its name, which changes that time and nothing it holds).
    bool changed() const;

  private:
    UniqueFd fd_;
    UniqueFd copy_;
    struct stat opened_ {};
};

}  // namespace dw
