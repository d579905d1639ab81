#pragma once

#include <sys/stat.h>

#include <memory>

#include <QString>

#include "util/UniqueFd.h"

namespace dw {

// One presentation as every helper of one conversion is handed it: opened once, so that all of
// them read the same file however its path is reused meanwhile (another deck renamed over it),
// and watched, so that one rewritten in place (copied over) is noticed instead of helpers
// reading two different decks. A jailed helper copies its bytes from the descriptor; one that
// opens the path itself checks that the path still names this file (DeckHandover.h).
class DeckSnapshot {
  public:
    // Only a regular file is opened (opening a device or a named pipe can have effects of its
    // own); for anything else the descriptor is invalid and the helper says what the path is.
    explicit DeckSnapshot(const QString& path);

    // -1 when the path was not a regular file that could be opened.
    int descriptor() const { return fd_.get(); }

    // Whether its bytes may have changed since it was opened: its size or modification time
    // differ, or its change time does while it still has the names it had (a file renamed
    // over loses its name, which changes that time and nothing it holds).
    bool changed() const;

  private:
    UniqueFd fd_;
    struct stat opened_ {};
};

}  // namespace dw
