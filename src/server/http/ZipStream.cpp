/*
 * Builds a ZIP archive of stored, uncompressed picture files as a list of segments that are header
 * bytes held in memory or a file's contents read from disk on demand. make() measures each file's
 * size and CRC-32 up front, so every header and offset can be written before any byte is sent.
 * read() then serves any byte range of the archive by finding the right segment. It keeps one open
 * file between calls and assumes reads mostly move forward. The layout is one local header and one
 * contents segment per entry, then a single segment holding the central directory and the end
 * record.
 */
#include "server/http/ZipStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <QDateTime>
#include <QFile>

namespace dw::server {

namespace {

// The largest size or offset that a 32-bit ZIP field can hold, since ZIP64 records are not
// written.
constexpr quint64 kMaxZip = 0xffffffffULL;
// The end record counts entries in 16-bit fields, so at most 65,535 fit.
constexpr std::size_t kMaxEntries = 0xffff;

// Little-endian, as ZIP wants: 0x0314 goes out as 0x14 then 0x03. Only the low 16 bits are kept.
void put16(QByteArray& out, quint32 value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Low half first, which makes the whole 32-bit value little-endian.
void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

UniqueFd openForReading(const QString& path) {
    // O_NOFOLLOW refuses a path whose last component is a symbolic link, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    return UniqueFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
}

// The file's size and CRC-32, read once; false when it cannot be read.
bool measure(const QString& path, quint64* size, quint32* crc) {
    // The file is read once here to get its CRC and its size. read() later opens it again for the
    // contents.
    const UniqueFd fd = openForReading(path);
    if (!fd.valid()) {
        return false;
    }
    std::vector<unsigned char> buffer(256 * 1024);
    uLong sum = crc32(0L, Z_NULL, 0);
    quint64 total = 0;
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        // A read interrupted by a signal is retried, not taken as a failure.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        sum = crc32(sum, buffer.data(), static_cast<uInt>(n));
        total += static_cast<quint64>(n);
    }
    *size = total;
    *crc = static_cast<quint32>(sum);
    return true;
}

// MS-DOS time and date, as ZIP headers keep them.
void dosTime(const QDateTime& when, quint32* time, quint32* date) {
    // Uses the clock's local fields as they are; DOS time has no time zone.
    const QDate d = when.date();
    const QTime t = when.time();
    *time = static_cast<quint32>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    *date =
        static_cast<quint32>(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
}

// What a local and a central header say alike of one stored entry.
struct EntryFacts {
    // Reused from entry to entry in make(), where every field except time and date is set again
    // for each file.
    QByteArray name;  // UTF-8
    quint64 size = 0;
    quint32 crc = 0;
    quint32 time = 0;
    quint32 date = 0;
};

// Stored, UTF-8 name (flag 11), version 2.0.
void putCommon(QByteArray& out, const EntryFacts& entry) {
    put16(out, 20);      // version needed
    put16(out, 0x0800);  // flags: UTF-8 names
    put16(out, 0);       // stored
    put16(out, entry.time);
    put16(out, entry.date);
    put32(out, entry.crc);
    // Compressed and uncompressed sizes are the same because entries are stored. make() has
    // already checked that the size fits in 32 bits.
    put32(out, static_cast<quint32>(entry.size));
    put32(out, static_cast<quint32>(entry.size));
    put16(out, static_cast<quint32>(entry.name.size()));
    put16(out, 0);  // extra field
}

// The local header is 30 bytes plus the name: a 4-byte signature and 26 common bytes.
QByteArray localHeader(const EntryFacts& entry) {
    QByteArray local;
    put32(local, 0x04034b50);
    putCommon(local, entry);
    local += entry.name;
    return local;
}

// A central header is 46 bytes plus the name. headerAt is the offset of this entry's local header
// from the start of the archive.
void putCentralHeader(QByteArray& central, const EntryFacts& entry, quint64 headerAt) {
    put32(central, 0x02014b50);
    put16(central, 0x0314);  // made by: Unix, 2.0
    putCommon(central, entry);
    put16(central, 0);               // comment
    put16(central, 0);               // disk
    put16(central, 0);               // internal attributes
    // The high 16 bits hold a Unix mode, which readers from the Unix platform use for the
    // extracted file's type and permissions.
    put32(central, 0100644u << 16);  // external: a regular file, rw-r--r--
    put32(central, static_cast<quint32>(headerAt));
    central += entry.name;
}

// A 22-byte end record: disk numbers 0, the entry count twice (on this disk and in all), then the
// central directory's size and offset, and no comment.
QByteArray endRecord(std::size_t entries, quint64 centralBytes, quint64 centralAt) {
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<quint32>(entries));
    put16(end, static_cast<quint32>(entries));
    put32(end, static_cast<quint32>(centralBytes));
    put32(end, static_cast<quint32>(centralAt));
    put16(end, 0);
    return end;
}

QString tooLarge() {
    return QStringLiteral("the pictures are too large for one archive");
}

}  // namespace

// Segments are contiguous. Each one starts where the archive's size stood, so start plus length of
// one segment is the start of the next.
void ZipStream::add(QByteArray bytes, quint64 length, const QString& path) {
    Segment segment;
    segment.start = size_;
    segment.length = length;
    segment.bytes = std::move(bytes);
    segment.path = path;
    size_ += length;
    segments_.push_back(std::move(segment));
}

std::unique_ptr<ZipStream> ZipStream::make(const std::vector<Entry>& entries, QString* error) {
    // Checked first, before any file is read.
    if (entries.size() > kMaxEntries) {
        *error = QStringLiteral("more than %1 pictures do not fit one archive").arg(kMaxEntries);
        return nullptr;
    }
    std::unique_ptr<ZipStream> zip(new ZipStream);
    EntryFacts facts;
    // A single timestamp, taken now, serves as every entry's modification time.
    dosTime(QDateTime::currentDateTime(), &facts.time, &facts.date);
    QByteArray central;
    for (const Entry& entry : entries) {
        // errno still holds the failure from the open or the read inside measure() when the
        // message is built below.
        if (!measure(entry.path, &facts.size, &facts.crc)) {
            *error = QStringLiteral("a picture could not be read back (%1)")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        facts.name = entry.name.toUtf8();
        // Offsets are checked before each entry is added. For example, one 100-byte file named
        // "a.png" takes bytes 0 to 34 for its header and 35 to 134 for its contents.
        const quint64 headerAt = zip->size_;
        if (headerAt > kMaxZip || facts.size > kMaxZip) {
            *error = tooLarge();
            return nullptr;
        }
        const QByteArray local = localHeader(facts);
        zip->add(local, static_cast<quint64>(local.size()), QString());
        // A contents segment has no bytes of its own, only the path it is read from later.
        zip->add(QByteArray(), facts.size, entry.path);
        putCentralHeader(central, facts, headerAt);
    }
    const quint64 centralAt = zip->size_;
    // This also catches data that ran past the limit after the last entry's header, which the
    // loop's checks do not cover. In the example above, the central directory starts at 135 and
    // takes 51 bytes, the end record 22 more, for an archive of 208 bytes.
    if (centralAt + static_cast<quint64>(central.size()) > kMaxZip) {
        *error = tooLarge();
        return nullptr;
    }
    central += endRecord(entries.size(), static_cast<quint64>(central.size()), centralAt);
    zip->add(central, static_cast<quint64>(central.size()), QString());
    return zip;
}

qint64 ZipStream::read(quint64 pos, char* out, std::size_t max) {
    // A position at or past the end gives 0, which callers treat as the end.
    if (pos >= size_ || max == 0) {
        return 0;
    }
    // Reads come in order: the segment is the one before or after the last.
    if (current_ >= segments_.size() || pos < segments_[current_].start) {
        current_ = 0;
    }
    // Ends because pos < size_, which is where the last segment ends. Zero-length segments, such
    // as an empty file's contents, are stepped over.
    while (pos >= segments_[current_].start + segments_[current_].length) {
        ++current_;
    }
    const Segment& segment = segments_[current_];
    const quint64 within = pos - segment.start;
    const std::size_t count =
        static_cast<std::size_t>(std::min<quint64>(max, segment.length - within));
    if (segment.path.isEmpty()) {
        std::memcpy(out, segment.bytes.constData() + within, count);
        return static_cast<qint64>(count);
    }
    // Successive reads of one file's contents share a single descriptor. Another path closes it by
    // replacing it.
    if (openPath_ != segment.path) {
        open_ = openForReading(segment.path);
        openPath_ = segment.path;
    }
    // A file that cannot be opened fails every read of its segment, because openPath_ already
    // names it.
    if (!open_.valid()) {
        return -1;
    }
    ssize_t n = 0;
    do {
        n = ::pread(open_.get(), out, count, static_cast<off_t>(within));
    } while (n < 0 && errno == EINTR);
    // A file that shrank since it was measured cannot give what the headers promised.
    return n <= 0 ? -1 : static_cast<qint64>(n);
}

}  // namespace dw::server
