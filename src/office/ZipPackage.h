#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/DeckBytes.h"

namespace dw::office {

// The parts of a ZIP package (.pptx, .odp, zip64 too) found through its central directory
// and inflated piece by piece: memory bounded by the directory, never by a part's size.
class ZipPackage {
  public:
    // Nothing when the bytes are no ZIP archive or its directory cannot be read.
    static std::optional<ZipPackage> open(const DeckBytes& bytes);

    // Whether a part of that name is there; names compare without regard to ASCII case, as
    // the package format has them.
    bool has(std::string_view name) const { return find(name) != nullptr; }

    enum class Read { Whole, Stopped, Failed };
    // Hands the part's bytes to take, a piece at a time, until it returns false (Stopped) or
    // the part has been read (Whole). Failed: no such part, or it cannot be read (damaged, a
    // method other than stored and deflated, more than most bytes).
    Read read(std::string_view name, const std::function<bool(std::string_view)>& take,
              std::uint64_t most) const;

  private:
    struct Entry {
        std::string name;
        std::uint16_t method = 0;
        std::uint64_t packedSize = 0;
        std::uint64_t localHeader = 0;
    };
    explicit ZipPackage(const DeckBytes& bytes) : bytes_(&bytes) {}
    const Entry* find(std::string_view name) const;
    bool readDirectory(std::uint64_t offset, std::uint64_t size, std::uint64_t count);
    Read inflated(const Entry& entry, std::uint64_t at,
                  const std::function<bool(std::string_view)>& take, std::uint64_t most) const;

    const DeckBytes* bytes_;
    std::vector<Entry> entries_;
};

}  // namespace dw::office
