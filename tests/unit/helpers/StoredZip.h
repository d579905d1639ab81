#pragma once

// ZIP archives built in memory for tests: stored (not deflated) entries, with zip64 records
// when asked, so that tests can give a package any structure without fixture files.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dw::test {

inline void putLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The archive of the entries (name, bytes) in order; zip64: sizes and offsets in zip64
// extra fields and the directory found through a zip64 end record, as large archives have.
inline std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries,
                             bool zip64 = false) {
    std::string out;
    std::string directory;
    const std::uint64_t ones32 = zip64 ? 0xFFFFFFFF : 0;
    for (const auto& [name, bytes] : entries) {
        const std::uint64_t local = out.size();
        std::string extra;
        if (zip64) {
            putLittleEndian(extra, 0x0001, 2);
            putLittleEndian(extra, 24, 2);
            putLittleEndian(extra, bytes.size(), 8);  // unpacked
            putLittleEndian(extra, bytes.size(), 8);  // packed
            putLittleEndian(extra, local, 8);
        }
        // What the local header and the directory entry share: the version needed, flags,
        // method (stored), time and date, CRC (not checked here), sizes and name length.
        const auto shared = [&](std::string& to, std::size_t extraSize) {
            for (const auto& [value, width] :
                 {std::pair<std::uint64_t, int>{45, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}}) {
                putLittleEndian(to, value, width);
            }
            putLittleEndian(to, zip64 ? ones32 : bytes.size(), 4);
            putLittleEndian(to, zip64 ? ones32 : bytes.size(), 4);
            putLittleEndian(to, name.size(), 2);
            putLittleEndian(to, extraSize, 2);
        };
        out += std::string("PK\x03\x04", 4);
        shared(out, 0);
        out += name + bytes;
        directory += std::string("PK\x01\x02", 4);
        putLittleEndian(directory, 45, 2);  // made by
        shared(directory, extra.size());
        putLittleEndian(directory, 0, 2);  // comment
        putLittleEndian(directory, 0, 2);  // disk
        putLittleEndian(directory, 0, 2);  // internal attributes
        putLittleEndian(directory, 0, 4);  // external attributes
        putLittleEndian(directory, zip64 ? ones32 : local, 4);
        directory += name + extra;
    }
    const std::uint64_t directoryAt = out.size();
    out += directory;
    if (zip64) {
        const std::uint64_t recordAt = out.size();
        out += std::string("PK\x06\x06", 4);
        putLittleEndian(out, 44, 8);
        putLittleEndian(out, 45, 2);
        putLittleEndian(out, 45, 2);
        putLittleEndian(out, 0, 4);
        putLittleEndian(out, 0, 4);
        putLittleEndian(out, entries.size(), 8);
        putLittleEndian(out, entries.size(), 8);
        putLittleEndian(out, directory.size(), 8);
        putLittleEndian(out, directoryAt, 8);
        out += std::string("PK\x06\x07", 4);
        putLittleEndian(out, 0, 4);
        putLittleEndian(out, recordAt, 8);
        putLittleEndian(out, 1, 4);
    }
    out += std::string("PK\x05\x06", 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, zip64 ? 0xFFFF : entries.size(), 2);
    putLittleEndian(out, zip64 ? 0xFFFF : entries.size(), 2);
    putLittleEndian(out, zip64 ? ones32 : directory.size(), 4);
    putLittleEndian(out, zip64 ? ones32 : directoryAt, 4);
    putLittleEndian(out, 0, 2);
    return out;
}

}  // namespace dw::test
