#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "office/DeckBytes.h"

namespace dw::office {

// The streams of an OLE compound file (.ppt, an encrypted .pptx), read sector by sector.
// Every read is checked against the file's end and every chain against loops, and the memory
// it takes is its allocation table: four bytes for every sector of the file, whatever the
// file's tables claim.
class CompoundFile {
  public:
    // Nothing when the bytes are no compound file or its allocation table cannot be read.
    static std::optional<CompoundFile> open(const DeckBytes& bytes);

    struct Stream {
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };
    // The streams of that name in every storage (ASCII names only), in the directory's order;
    // a directory that cannot be read to its end adds one that cannot be read.
    std::vector<Stream> streams(std::string_view name) const;

    // Hands the stream's bytes to take, a sector at a time, until it returns true: Found.
    // Absent when the whole stream was read without; Unreadable when its chain cannot be
    // followed to its end (or it lives in the mini stream, which this reader does not follow).
    enum class Search { Found, Absent, Unreadable };
    Search findIn(const Stream& stream, const std::function<bool(std::string_view)>& take) const;

  private:
    explicit CompoundFile(const DeckBytes& bytes) : bytes_(&bytes) {}
    bool readTable(std::string_view header);
    // Each sector of the chain from first on, in order, until visit returns true (Stopped) or
    // the chain ends (Ended); Broken at a loop or a sector past what the file has.
    enum class Walk { Stopped, Ended, Broken };
    Walk walk(std::uint32_t first, const std::function<bool(std::string_view sector)>& visit) const;
    std::string_view sector(std::uint32_t id, std::string& buffer) const;

    const DeckBytes* bytes_;
    std::size_t sectorSize_ = 512;
    std::uint32_t sectors_ = 0;  // whole sectors after the header
    std::uint32_t directoryStart_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> table_;  // the next sector of each, at most one a sector
};

}  // namespace dw::office
