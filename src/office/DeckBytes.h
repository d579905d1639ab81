#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/UniqueFd.h"

namespace dw::office {

// A deck's bytes, read only where they are wanted: from a file piece by piece (never mapped:
// a file cut short while it is read would end the helper with SIGBUS, and never read whole: a
// large deck would cost its size in memory), or from memory (tests, the fuzzer).
class DeckBytes {
  public:
    // The regular file at path; nothing when it is not one or cannot be opened. Never blocks on
    // a named pipe put in the file's place.
    static std::optional<DeckBytes> ofFile(const std::string& path);
    explicit DeckBytes(std::string_view bytes) : memory_(bytes), size_(bytes.size()) {}

    std::uint64_t size() const { return size_; }

    // The bytes from offset on, at most length of them: fewer at the end of the file or when it
    // cannot be read further. buffer holds them when they come from a file.
    std::string_view read(std::uint64_t offset, std::size_t length, std::string& buffer) const;

    // Every byte, a piece at a time, each piece beginning with the last overlap bytes of the one
    // before (so that what crosses two pieces is whole in one), until look returns true: then
    // true. False when the bytes ran out first.
    bool find(std::size_t overlap, const std::function<bool(std::string_view)>& look) const;

  private:
    DeckBytes(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

    UniqueFd fd_;
    std::string_view memory_;
    std::uint64_t size_ = 0;
};

}  // namespace dw::office
