/*
 * Makes request ids: the client's X-Request-Id header when it passes a length and character check,
 * else random hex read from the kernel with getrandom.
 */
#include "server/log/RequestId.h"

#include <sys/random.h>

#include <algorithm>
#include <vector>

namespace dw::server {

QString randomHex(int bytes) {
    std::vector<char> buffer(static_cast<std::size_t>(bytes));
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked, or fail; the loop adds what each call gave and
    // tries again until every byte is filled.
    while (got < buffer.size()) {
        const ssize_t n = getrandom(buffer.data() + got, buffer.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        }
    }
    return QString::fromLatin1(QByteArray(buffer.data(), bytes).toHex());
}

QString requestIdOf(const QByteArray& header) {
    const bool usable =
        !header.isEmpty() && header.size() <= 128 &&
        std::all_of(header.begin(), header.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_' || c == '.' || c == ':';
        });
    return usable ? QString::fromLatin1(header) : randomHex(8);
}

}  // namespace dw::server
