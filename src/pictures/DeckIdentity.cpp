/*
 * Identifies a deck file by its size and a BLAKE2b digest of its whole contents, read in 1 MiB
 * chunks.
 */
#include "pictures/DeckIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <QCryptographicHash>
#include <QFile>

#include "util/UniqueFd.h"

namespace dw {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

}  // namespace

DeckIdentity DeckIdentity::ofDescriptor(int descriptor) {
    struct stat st {};
    // A pipe or device has no fixed contents to identify, so only regular files get an identity.
    if (descriptor < 0 || ::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        return {};
    }
    // BLAKE2b: strong enough that no two decks share it, and quicker than SHA-2.
    QCryptographicHash hash(QCryptographicHash::Blake2b_160);
    std::vector<char> chunk(kChunk);
    qint64 bytes = 0;
    while (true) {
        // Reading at an explicit offset leaves the descriptor's own position alone. An interrupted
        // read is retried, and a read of 0 bytes marks the file's end.
        const ssize_t n = ::pread(descriptor, chunk.data(), chunk.size(), bytes);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {};
        }
        if (n == 0) {
            break;
        }
        hash.addData(QByteArrayView(chunk.data(), n));
        bytes += n;
    }
    return {bytes, hash.result().toHex()};
}

DeckIdentity DeckIdentity::ofFile(const QString& path) {
    const UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return ofDescriptor(fd.get());
}

}  // namespace dw
