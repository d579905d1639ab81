#pragma once

#include <optional>
#include <string>

namespace dw::office {

// Why the deck at this path cannot be opened, in words that say what the path is (missing,
// not a regular file, a symbolic-link loop, a name too long, unreadable); nothing when it is a
// readable regular file. Looks without opening, so a named pipe never blocks the helper.
std::optional<std::string> deckFileProblem(const std::string& path);

// The bytes of a regular file; nothing when it is not one or cannot be read. Never blocks on a
// named pipe put in the file's place.
std::optional<std::string> readRegularFile(const std::string& path);

}  // namespace dw::office
