#include "office/CompoundFile.h"

#include <algorithm>
#include <string>

#include "office/LittleEndian.h"

namespace dw::office {

namespace {

const std::string_view kMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// Sector numbers from this one on mark an end or a free sector, never a next one.
constexpr std::uint32_t kLastSectorNumber = 0xFFFFFFFA;
constexpr std::size_t kHeaderTableEntries = 109;
constexpr std::size_t kDirectoryEntry = 128;

}  // namespace

std::optional<CompoundFile> CompoundFile::open(const DeckBytes& bytes) {
    std::string buffer;
    const std::string header(bytes.read(0, 512, buffer));
    if (header.size() < 512 || !header.starts_with(kMagic))
        return std::nullopt;
    const unsigned shift = littleEndian16(header, 0x1E);
    if (shift != 9 && shift != 12)
        return std::nullopt;
    CompoundFile file(bytes);
    file.sectorSize_ = std::size_t{1} << shift;
    // The header fills the first sector (of 4096 bytes too).
    const std::uint64_t whole = bytes.size() / file.sectorSize_;
    if (whole < 2)
        return std::nullopt;
    file.sectors_ =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(whole - 1, kLastSectorNumber));
    file.directoryStart_ = littleEndian32(header, 0x30);
    file.miniCutoff_ = littleEndian32(header, 0x38);
    if (!file.readTable(header))
        return std::nullopt;
    return file;
}

std::string_view CompoundFile::sector(std::uint32_t id, std::string& buffer) const {
    if (id >= sectors_)
        return {};
    const std::string_view bytes =
        bytes_->read((std::uint64_t{id} + 1) * sectorSize_, sectorSize_, buffer);
    return bytes.size() == sectorSize_ ? bytes : std::string_view();
}

bool CompoundFile::readTable(std::string_view header) {
    // The table's own sectors: listed in the header, then in a chain of sectors of which each
    // ends with the next one's number. No more are read than the file has sectors to describe,
    // so a list that repeats itself or claims more costs nothing.
    const std::size_t perSector = sectorSize_ / 4;
    const std::size_t needed = (std::size_t{sectors_} + perSector - 1) / perSector;
    const std::size_t claimed = littleEndian32(header, 0x2C);
    const std::size_t wanted = std::min(needed, claimed);
    std::vector<std::uint32_t> tableSectors;
    for (std::size_t i = 0; i < kHeaderTableEntries && tableSectors.size() < wanted; ++i)
        tableSectors.push_back(littleEndian32(header, 0x4C + i * 4));
    std::vector<bool> seen(sectors_, false);
    std::string buffer;
    for (std::uint32_t next = littleEndian32(header, 0x44);
         next < kLastSectorNumber && tableSectors.size() < wanted;) {
        const std::string_view list = sector(next, buffer);
        if (list.empty() || seen[next])
            return false;  // past the end, or a loop
        seen[next] = true;
        for (std::size_t at = 0; at + 4 < sectorSize_ && tableSectors.size() < wanted; at += 4)
            tableSectors.push_back(littleEndian32(list, at));
        next = littleEndian32(list, sectorSize_ - 4);
    }
    table_.reserve(std::min(tableSectors.size() * perSector, std::size_t{sectors_}));
    for (const std::uint32_t id : tableSectors) {
        const std::string_view entries = sector(id, buffer);
        if (entries.empty())
            return false;
        for (std::size_t at = 0; at < sectorSize_ && table_.size() < sectors_; at += 4)
            table_.push_back(littleEndian32(entries, at));
    }
    return true;
}

CompoundFile::Walk CompoundFile::walk(std::uint32_t first,
                                      const std::function<bool(std::string_view)>& visit) const {
    std::vector<bool> seen(sectors_, false);
    std::string buffer;
    for (std::uint32_t id = first; id < kLastSectorNumber;) {
        if (id >= table_.size() || seen[id])
            return Walk::Broken;  // beyond what the table describes, or a loop
        seen[id] = true;
        const std::string_view bytes = sector(id, buffer);
        if (bytes.empty())
            return Walk::Broken;
        if (visit(bytes))
            return Walk::Stopped;
        id = table_[id];
    }
    return Walk::Ended;
}

std::vector<CompoundFile::Stream> CompoundFile::streams(std::string_view name) const {
    std::string wide;  // the name as the directory writes it: UTF-16, then a zero
    for (const char c : name) {
        wide += c;
        wide += '\0';
    }
    std::vector<Stream> found;
    const auto look = [&](std::string_view entries) {
        for (std::size_t at = 0; at + kDirectoryEntry <= entries.size(); at += kDirectoryEntry) {
            const std::string_view entry = entries.substr(at, kDirectoryEntry);
            if (entry[66] == 2 && littleEndian16(entry, 64) == wide.size() + 2 &&
                entry.starts_with(wide)) {
                found.push_back({littleEndian32(entry, 116), littleEndian32(entry, 120)});
            }
        }
        return false;
    };
    if (walk(directoryStart_, look) == Walk::Broken)
        found.push_back({kLastSectorNumber, 0});  // a directory cut short: what it lost counts
    return found;
}

CompoundFile::Search CompoundFile::findIn(const Stream& stream,
                                          const std::function<bool(std::string_view)>& take) const {
    // Streams under the cut-off live in the mini stream, which this reader does not follow.
    if (stream.size < miniCutoff_ || stream.start >= kLastSectorNumber)
        return Search::Unreadable;
    std::uint64_t left = stream.size;
    bool taken = false;
    walk(stream.start, [&](std::string_view bytes) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(left, bytes.size()));
        left -= part;
        taken = take(bytes.substr(0, part));
        return taken || left == 0;
    });
    if (taken)
        return Search::Found;
    return left == 0 ? Search::Absent : Search::Unreadable;
}

}  // namespace dw::office
