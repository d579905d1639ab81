/*
 * Serves a deck's bytes either from a descriptor through pread at explicit offsets, so no file
 * position is shared between reads, or from a view of memory. find builds on read to scan the
 * whole deck in pieces of kPiece bytes.
 */
#include "office/DeckBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dw::office {

namespace {

constexpr std::size_t kPiece = 1024 * 1024;

}  // namespace

std::optional<DeckBytes> DeckBytes::ofFile(const std::string& path) {
    // O_NONBLOCK keeps open from waiting for a writer on a FIFO; fstat then refuses it.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The size is fixed here: a file that shrinks later only gives short reads.
    return DeckBytes(std::move(fd), static_cast<std::uint64_t>(info.st_size));
}

std::string_view DeckBytes::read(std::uint64_t offset, std::size_t length,
                                 std::string& buffer) const {
    if (offset >= size_)
        return {};
    // Example: size 15, offset 10, length 8 gives 5 bytes.
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    if (!fd_.valid())
        return memory_.substr(static_cast<std::size_t>(offset), length);
    buffer.resize(length);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n =
            pread(fd_.get(), buffer.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // cut short, or unreadable: what came is all there is
        got += static_cast<std::size_t>(n);
    }
    buffer.resize(got);
    return buffer;
}

bool DeckBytes::find(std::size_t overlap, const std::function<bool(std::string_view)>& look) const {
    std::string buffer;
    std::string piece;
    for (std::uint64_t at = 0; at < size_;) {
        const std::string_view fresh = read(at, kPiece, buffer);
        if (fresh.empty())
            return false;
        piece.append(fresh);
        if (look(piece))
            return true;
        at += fresh.size();
        // This keeps only the last overlap bytes (none when overlap is 0), which start the next
        // piece.
        piece.erase(0, piece.size() - std::min(overlap, piece.size()));
    }
    return false;
}

}  // namespace dw::office
