#include "office/DeckContents.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "office/DeckFile.h"
#include "office/LittleEndian.h"

namespace dw::office {
namespace {

const std::string_view kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// An OpenDocument page element (<draw:page ...>, whatever the prefix), not a
// <draw:page-thumbnail> or the like.
bool holdsPageElement(std::string_view xml) {
    for (std::size_t at = xml.find(":page"); at != std::string_view::npos;
         at = xml.find(":page", at + 1)) {
        const std::size_t after = at + 5;
        if (after >= xml.size())
            break;
        const char next = xml[after];
        if (next != ' ' && next != '>' && next != '/' && next != '\t' && next != '\n' &&
            next != '\r') {
            continue;
        }
        std::size_t start = at;
        while (start > 0 && isNameChar(xml[start - 1]))
            --start;
        if (start > 0 && start < at && xml[start - 1] == '<')
            return true;
    }
    return false;
}

// A zip entry found through the central directory.
struct ZipEntry {
    std::uint16_t method = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t localHeader = 0;
};

std::optional<ZipEntry> findZipEntry(std::string_view zip, std::string_view name) {
    // The end-of-central-directory record, within the last 64 KiB and 22 bytes.
    const std::size_t from = zip.size() > 65557 ? zip.size() - 65557 : 0;
    const std::size_t end = zip.rfind(std::string_view("PK\x05\x06", 4));
    if (end == std::string_view::npos || end < from || end + 22 > zip.size())
        return std::nullopt;
    std::size_t at = littleEndian32(zip, end + 16);
    const std::uint16_t entries = littleEndian16(zip, end + 10);
    for (std::uint16_t i = 0; i < entries; ++i) {
        if (at + 46 > zip.size() || littleEndian32(zip, at) != 0x02014b50)
            return std::nullopt;
        const std::uint16_t nameLength = littleEndian16(zip, at + 28);
        if (at + 46 + nameLength > zip.size())
            return std::nullopt;
        if (zip.substr(at + 46, nameLength) == name) {
            return ZipEntry{littleEndian16(zip, at + 10), littleEndian32(zip, at + 20),
                            littleEndian32(zip, at + 42)};
        }
        at += 46 + nameLength + littleEndian16(zip, at + 30) + littleEndian16(zip, at + 32);
    }
    return std::nullopt;
}

// Whether a zipped XML part holds a page element; nothing when it cannot be read. Inflates
// piece by piece and stops at the first page, so a large part costs little.
std::optional<bool> zippedPartHoldsPage(std::string_view zip, std::string_view name) {
    const auto entry = findZipEntry(zip, name);
    if (!entry)
        return std::nullopt;
    const std::size_t local = entry->localHeader;
    if (local + 30 > zip.size() || littleEndian32(zip, local) != 0x04034b50)
        return std::nullopt;
    const std::size_t data =
        local + 30 + littleEndian16(zip, local + 26) + littleEndian16(zip, local + 28);
    if (data > zip.size() || entry->compressedSize > zip.size() - data)
        return std::nullopt;
    const std::string_view packed = zip.substr(data, entry->compressedSize);
    if (entry->method == 0)
        return holdsPageElement(packed);
    if (entry->method != 8)
        return std::nullopt;

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string window;  // the end of the previous piece, so a tag cut in two is still found
    char piece[64 * 1024];
    std::optional<bool> found;
    while (!found) {
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = sizeof piece;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        window.append(piece, sizeof piece - stream.avail_out);
        if (holdsPageElement(window))
            found = true;
        else if (status == Z_STREAM_END)
            found = false;
        else if (window.size() > 256)
            window.erase(0, window.size() - 256);
    }
    inflateEnd(&stream);
    return found;
}

// A PowerPoint 97 slide list: the SlideListWithText container for slides (version 15,
// instance 0, type 0x0FF0) with at least one record inside.
bool holdsSlideList(std::string_view bytes) {
    const std::string_view head("\x0F\x00\xF0\x0F", 4);
    for (std::size_t at = bytes.find(head); at != std::string_view::npos;
         at = bytes.find(head, at + 1)) {
        if (at + 8 <= bytes.size() && littleEndian32(bytes, at + 4) >= 8)
            return true;
    }
    return false;
}

// The "PowerPoint Document" stream of an OLE compound file, gathered from its sectors;
// nothing when the file cannot be followed.
std::optional<std::string> powerPointStream(std::string_view file) {
    if (file.size() < 512)
        return std::nullopt;
    const unsigned shift = littleEndian16(file, 0x1E);
    if (shift != 9 && shift != 12)
        return std::nullopt;
    const std::size_t sectorSize = std::size_t{1} << shift;
    const std::size_t sectors = file.size() / sectorSize;  // header sector included
    auto sector = [&](std::uint32_t id) -> std::optional<std::string_view> {
        const std::size_t at = (std::size_t{id} + 1) * sectorSize;
        if (id >= sectors || at + sectorSize > file.size())
            return std::nullopt;
        return file.substr(at, sectorSize);
    };
    // The allocation table, from the sector list in the header and its continuation sectors.
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < 109; ++i)
        fatSectors.push_back(littleEndian32(file, 0x4C + i * 4));
    std::uint32_t difat = littleEndian32(file, 0x44);
    for (std::size_t guard = 0; difat < 0xFFFFFFFA && guard < sectors; ++guard) {
        const auto s = sector(difat);
        if (!s)
            return std::nullopt;
        for (std::size_t i = 0; i + 4 < sectorSize; i += 4)
            fatSectors.push_back(littleEndian32(*s, i));
        difat = littleEndian32(*s, sectorSize - 4);
    }
    fatSectors.resize(std::min<std::size_t>(fatSectors.size(), littleEndian32(file, 0x2C)));
    std::vector<std::uint32_t> fat;
    for (std::uint32_t id : fatSectors) {
        const auto s = sector(id);
        if (!s)
            return std::nullopt;
        for (std::size_t i = 0; i < sectorSize; i += 4)
            fat.push_back(littleEndian32(*s, i));
    }
    auto chain = [&](std::uint32_t id) -> std::optional<std::string> {
        std::string bytes;
        for (std::size_t guard = 0; id < 0xFFFFFFFA; ++guard) {
            const auto s = sector(id);
            if (!s || guard > sectors || id >= fat.size())
                return std::nullopt;
            bytes.append(*s);
            id = fat[id];
        }
        return bytes;
    };
    const auto directory = chain(littleEndian32(file, 0x30));
    if (!directory)
        return std::nullopt;
    std::string name;
    for (char c : std::string_view("PowerPoint Document")) {
        name += c;
        name += '\0';
    }
    for (std::size_t at = 0; at + 128 <= directory->size(); at += 128) {
        const std::string_view entry = std::string_view(*directory).substr(at, 128);
        if (entry[66] != 2 || littleEndian16(entry, 64) != name.size() + 2 ||
            entry.substr(0, name.size()) != name) {
            continue;
        }
        const std::uint32_t size = littleEndian32(entry, 120);
        // Streams under the cut-off live in the mini stream; a PowerPoint document never does.
        if (size < littleEndian32(file, 0x38))
            return std::nullopt;
        auto stream = chain(littleEndian32(entry, 116));
        if (!stream || stream->size() < size)
            return std::nullopt;
        stream->resize(size);
        return stream;
    }
    return std::nullopt;
}

}  // namespace

bool looksEncrypted(const std::string& path) {
    const std::string bytes = readRegularFile(path).value_or(std::string());
    if (bytes.compare(0, kOleMagic.size(), kOleMagic) != 0)
        return false;
    // "EncryptedPackage" as a UTF-16 directory name.
    std::string wide;
    for (char c : std::string_view("EncryptedPackage")) {
        wide += c;
        wide += '\0';
    }
    if (bytes.find(wide) != std::string::npos)
        return true;
    // CurrentUserAtom: record type 0x0FF6, size 0x14, then the token 0xF3D1C4DF of an
    // encrypted document.
    static const std::string kHead("\x00\x00\xF6\x0F", 4);
    static const std::string kToken("\x14\x00\x00\x00\xDF\xC4\xD1\xF3", 8);
    for (std::size_t at = bytes.find(kHead); at != std::string::npos;
         at = bytes.find(kHead, at + 1)) {
        if (bytes.compare(at + 8, kToken.size(), kToken) == 0)
            return true;
    }
    return false;
}

bool holdsNoSlides(const std::string& path) {
    const std::string bytes = readRegularFile(path).value_or(std::string());
    if (bytes.compare(0, 4, "PK\x03\x04") == 0) {
        // Zip entry names are stored uncompressed in the central directory.
        if (bytes.find("ppt/presentation.xml") != std::string::npos)
            return bytes.find("ppt/slides/slide") == std::string::npos;
        const auto page = zippedPartHoldsPage(bytes, "content.xml");
        return page.has_value() && !*page;
    }
    if (bytes.compare(0, kOleMagic.size(), kOleMagic) == 0) {
        const auto stream = powerPointStream(bytes);
        return stream.has_value() && !holdsSlideList(*stream);
    }
    // A flat OpenDocument presentation.
    if (bytes.find("<office:document") != std::string::npos &&
        bytes.find("office:presentation") != std::string::npos) {
        return !holdsPageElement(bytes);
    }
    return false;
}

}  // namespace dw::office
