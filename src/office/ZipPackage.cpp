/*
 * Finds a ZIP archive's end record in the last bytes of the deck, follows it (or its zip64 form)
 * to the central directory, and keeps one entry per part with its method, packed size and local
 * header offset. A part is read only when asked for: its local header gives where the data starts.
 * Stored data is handed over in pieces of at most kPiece bytes, and deflated data goes through a
 * raw inflate stream into one output buffer of that size. The package keeps only a pointer to the
 * DeckBytes, so those bytes must outlive it, and every read goes back to them.
 */
#include "office/ZipPackage.h"

#include <zlib.h>

#include <algorithm>

#include "office/LittleEndian.h"

namespace dw::office {

namespace {

// The fixed part of the end-of-central-directory record. The comment that may follow it is at most
// kLongestComment bytes, so the record starts within the last 65,557 bytes.
constexpr std::size_t kEndRecord = 22;
constexpr std::size_t kLongestComment = 65535;
constexpr std::size_t kPiece = 256 * 1024;

// Joins the two 32-bit halves of a little-endian 64-bit number, low half first.
std::uint64_t littleEndian64(std::string_view b, std::size_t at) {
    return littleEndian32(b, at) | std::uint64_t{littleEndian32(b, at + 4)} << 32;
}

// Only ASCII letters are folded, so other bytes, UTF-8 ones included, must match exactly. Names of
// different lengths never match.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Owns an inflate stream: ended on every way out.
struct Inflater {
    z_stream stream{};
    bool ready = false;
    // A negative window size asks zlib for raw deflate data with no zlib header or checksum, which
    // is how ZIP stores a deflated part.
    Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// The zip64 sizes and offset an entry's extra field carries for those of its 32-bit fields
// that are all ones, in their order.
void takeZip64Extra(std::string_view extra, std::uint64_t& unpacked, std::uint64_t& packed,
                    std::uint64_t& local) {
    // Walks the extra field's blocks, each a 16-bit id and a 16-bit length followed by that many
    // bytes. A block that runs past the field ends the search and leaves the values untouched.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = littleEndian16(extra, at);
        const std::uint16_t length = littleEndian16(extra, at + 2);
        if (at + 4 + length > extra.size())
            return;
        if (id == 0x0001) {
            std::size_t field = at + 4;
            // Only fields whose 32-bit value was all ones have a 64-bit value here, packed in the
            // order unpacked, packed, local. For example, when just packed and local are all ones,
            // packed is read at the block's start and local 8 bytes later.
            for (std::uint64_t* value : {&unpacked, &packed, &local}) {
                if (*value != 0xFFFFFFFF)
                    continue;
                if (field + 8 > at + 4 + length)
                    return;
                *value = littleEndian64(extra, field);
                field += 8;
            }
            return;
        }
        at += 4 + length;
    }
}

}  // namespace

std::optional<ZipPackage> ZipPackage::open(const DeckBytes& bytes) {
    const std::uint64_t size = bytes.size();
    if (size < kEndRecord)
        return std::nullopt;
    std::string buffer;
    // For a 1,000,000-byte deck the tail starts at 934,443. A deck shorter than 65,557 bytes is
    // read from its start.
    const std::uint64_t tailStart =
        size - std::min<std::uint64_t>(size, kEndRecord + kLongestComment);
    const std::string tail(bytes.read(tailStart, kEndRecord + kLongestComment, buffer));
    std::size_t end = tail.rfind(std::string_view("PK\x05\x06", 4));
    // A signature within 22 bytes of the tail's end, e.g. at size minus 10, cannot begin a whole
    // record, so the search moves back to the previous occurrence.
    while (end != std::string::npos && end + kEndRecord > tail.size())
        end = end == 0 ? std::string::npos : tail.rfind(std::string_view("PK\x05\x06", 4), end - 1);
    if (end == std::string::npos)
        return std::nullopt;
    // The end record holds the directory's entry count at offset 10, its size at 12 and its offset
    // at 16.
    std::uint64_t count = littleEndian16(tail, end + 10);
    std::uint64_t directorySize = littleEndian32(tail, end + 12);
    std::uint64_t directoryAt = littleEndian32(tail, end + 16);
    // A field at its all-ones limit means the real values are in the zip64 end record.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF) {
        // Zip64: the locator just before the record says where the larger record is.
        if (end < 20 || littleEndian32(tail, end - 20) != 0x07064b50)
            return std::nullopt;
        // The locator holds the zip64 record's absolute offset at its byte 8. That record gives
        // the entry count, directory size and directory offset as 64-bit values at 32, 40 and 48.
        const std::string_view record = bytes.read(littleEndian64(tail, end - 20 + 8), 56, buffer);
        if (record.size() < 56 || littleEndian32(record, 0) != 0x06064b50)
            return std::nullopt;
        count = littleEndian64(record, 32);
        directorySize = littleEndian64(record, 40);
        directoryAt = littleEndian64(record, 48);
    }
    ZipPackage package(bytes);
    // Written as a subtraction so that a huge offset plus size cannot wrap around.
    if (directoryAt > size || directorySize > size - directoryAt ||
        !package.readDirectory(directoryAt, directorySize, count))
        return std::nullopt;
    return package;
}

bool ZipPackage::readDirectory(std::uint64_t offset, std::uint64_t size, std::uint64_t count) {
    // Each directory entry takes at least 46 bytes, so a 460-byte directory lists at most 10. A
    // larger count is refused before anything is read.
    if (count > size / 46)
        return false;  // more entries than the directory has room for
    std::string buffer;
    const std::string_view directory = bytes_->read(offset, static_cast<std::size_t>(size), buffer);
    if (directory.size() != size)
        return false;
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + 46 > directory.size() || littleEndian32(directory, at) != 0x02014b50)
            return false;
        // An entry's name, extra and comment lengths sit at offsets 28, 30 and 32, and its
        // variable parts follow the 46 fixed bytes in that order.
        const std::size_t nameLength = littleEndian16(directory, at + 28);
        const std::size_t extraLength = littleEndian16(directory, at + 30);
        const std::size_t commentLength = littleEndian16(directory, at + 32);
        if (at + 46 + nameLength + extraLength > directory.size())
            return false;
        Entry entry;
        entry.name = std::string(directory.substr(at + 46, nameLength));
        entry.method = littleEndian16(directory, at + 10);
        // The unpacked size is not kept, but takeZip64Extra needs its 32-bit value: when it is all
        // ones it takes the first 8 bytes of the zip64 block and shifts the others.
        std::uint64_t unpacked = littleEndian32(directory, at + 24);
        entry.packedSize = littleEndian32(directory, at + 20);
        entry.localHeader = littleEndian32(directory, at + 42);
        takeZip64Extra(directory.substr(at + 46 + nameLength, extraLength), unpacked,
                       entry.packedSize, entry.localHeader);
        entries_.push_back(std::move(entry));
        // The comment is skipped unread, and the next entry is looked for right after it.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

// Linear search. When two names differ only in ASCII case, the earlier entry in the directory
// wins.
const ZipPackage::Entry* ZipPackage::find(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (sameName(entry.name, name))
            return &entry;
    }
    return nullptr;
}

ZipPackage::Read ZipPackage::read(std::string_view name,
                                  const std::function<bool(std::string_view)>& take,
                                  std::uint64_t most) const {
    const Entry* entry = find(name);
    if (!entry)
        return Read::Failed;
    std::string buffer;
    const std::string_view local = bytes_->read(entry->localHeader, 30, buffer);
    if (local.size() < 30 || littleEndian32(local, 0) != 0x04034b50)
        return Read::Failed;
    // The local header's own name and extra lengths, at 26 and 28, decide where the data starts,
    // since they need not equal the directory's.
    const std::uint64_t data =
        entry->localHeader + 30 + littleEndian16(local, 26) + littleEndian16(local, 28);
    if (data > bytes_->size() || entry->packedSize > bytes_->size() - data)
        return Read::Failed;
    if (entry->method == 8)
        return inflated(*entry, data, take, most);
    // A stored part's packed size is its whole size, so one larger than most fails before take
    // gets any byte.
    if (entry->method != 0 || entry->packedSize > most)
        return Read::Failed;
    for (std::uint64_t done = 0; done < entry->packedSize;) {
        const std::string_view piece = bytes_->read(
            data + done,
            static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, entry->packedSize - done)),
            buffer);
        // An empty read before packedSize bytes have come means the deck's bytes ended early.
        if (piece.empty())
            return Read::Failed;
        if (!take(piece))
            return Read::Stopped;
        done += piece.size();
    }
    return Read::Whole;
}

ZipPackage::Read ZipPackage::inflated(const Entry& entry, std::uint64_t at,
                                      const std::function<bool(std::string_view)>& take,
                                      std::uint64_t most) const {
    Inflater inflater;
    if (!inflater.ready)
        return Read::Failed;
    z_stream& stream = inflater.stream;
    std::string input;
    // One output buffer is reused for every inflate call, so take must copy whatever it keeps
    // before returning.
    std::string output(kPiece, '\0');
    std::uint64_t fed = 0;
    std::uint64_t given = 0;
    while (true) {
        // New input is read only once inflate has used all of the previous input, so input never
        // holds more than kPiece bytes.
        if (stream.avail_in == 0 && fed < entry.packedSize) {
            const std::string_view piece = bytes_->read(
                at + fed,
                static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, entry.packedSize - fed)),
                input);
            if (piece.empty())
                return Read::Failed;
            if (piece.data() != input.data())
                input.assign(piece);  // inflate wants bytes it may point into
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = static_cast<uInt>(input.size());
            fed += input.size();
        }
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return Read::Failed;  // damaged, or cut short (no progress without more input)
        const std::size_t made = output.size() - stream.avail_out;
        given += made;
        // Checked after each call, so the piece that crosses the limit is never handed to take.
        // With most at 300 KiB, a first call making 256 KiB passes, and a second one making more
        // than 44 KiB fails.
        if (given > most)
            return Read::Failed;
        if (made > 0 && !take(std::string_view(output.data(), made)))
            return Read::Stopped;
        // The stream's end counts as Whole even when packed bytes remain after it.
        if (status == Z_STREAM_END)
            return Read::Whole;
        if (made == 0 && stream.avail_in == 0 && fed >= entry.packedSize)
            return Read::Failed;  // the packed bytes ended before the stream did
    }
}

}  // namespace dw::office
