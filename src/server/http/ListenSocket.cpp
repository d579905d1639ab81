/*
 * Opens a listening TCP socket from an "ADDRESS:PORT" string. parseAddress splits at the last
 * colon, so IPv6 colons stay in the host. A bracketed host fills a sockaddr_in6, and any other a
 * sockaddr_in, from numeric addresses only. open then creates, binds and listens, puts any failure
 * into error with fd left invalid, and on success reads back the bound address so port 0 shows the
 * port the system chose.
 */
#include "server/http/ListenSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace dw::server {

namespace {

// This must run right after the failing call, before anything else can change errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Any family other than IPv6 is read as IPv4; open only binds those two.
QString shown(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& a6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
        return QStringLiteral("[%1]:%2").arg(QString::fromLatin1(text)).arg(ntohs(a6.sin6_port));
    }
    const auto& a4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &a4.sin_addr, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(text)).arg(ntohs(a4.sin_port));
}

// The address of "ADDRESS:PORT" ("[::1]:8080" for IPv6), or the reason it is none.
bool parseAddress(const QString& listen, sockaddr_storage& address, socklen_t& length,
                  QString* error) {
    // Splitting at the last colon turns "[::1]:8080" into "[::1]" and "8080".
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    // toInt rejects "80x" and an empty port, leaving portOk false. No colon at all gives port -1
    // and an empty host.
    const int port = colon < 0 ? -1 : listen.mid(colon + 1).toInt(&portOk);
    QString host = colon < 0 ? QString() : listen.left(colon);
    if (!portOk || port < 0 || port > 65535 || host.isEmpty()) {
        *error = QStringLiteral(
                     "--listen takes ADDRESS:PORT, such as 127.0.0.1:8080 or "
                     "[::1]:8080, not \"%1\"")
                     .arg(listen);
        return false;
    }
    // Only a bracketed host is IPv6. An unbracketed "::1:8080" splits into "::1" and 8080, then
    // fails as an IPv4 address.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
        auto& a6 = reinterpret_cast<sockaddr_in6&>(address);
        a6.sin6_family = AF_INET6;
        a6.sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in6);
        if (inet_pton(AF_INET6, host.toLatin1().constData(), &a6.sin6_addr) != 1) {
            *error = QStringLiteral("\"%1\" is no IPv6 address").arg(host);
            return false;
        }
        return true;
    }
    auto& a4 = reinterpret_cast<sockaddr_in&>(address);
    a4.sin_family = AF_INET;
    a4.sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in);
    if (inet_pton(AF_INET, host.toLatin1().constData(), &a4.sin_addr) != 1) {
        *error = QStringLiteral("\"%1\" is no IPv4 address (names are not looked up)").arg(host);
        return false;
    }
    return true;
}

}  // namespace

ListenSocket ListenSocket::open(const QString& listen, int backlog) {
    ListenSocket result;
    // The address is zero-initialised, so the parts of the struct that are not set stay zero.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (!parseAddress(listen, address, length, &result.error)) {
        return result;
    }
    UniqueFd fd(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        result.error = QStringLiteral("no socket: %1").arg(systemError());
        return result;
    }
    const int yes = 1;
    // SO_REUSEADDR lets a restarted service bind the port while old connections linger in
    // TIME_WAIT.
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (address.ss_family == AF_INET6) {
        // With V6ONLY, an IPv6 socket takes no IPv4-mapped connections, so "[::]:80" listens on
        // IPv6 only.
        setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    }
    // listen runs only after bind succeeds, and the errno reported is that of whichever call
    // failed.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(fd.get(), backlog) != 0) {
        result.error = QStringLiteral("cannot listen on %1: %2").arg(listen, systemError());
        return result;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &boundLength);
    result.address = shown(bound);
    // fd moves into the result only here; on each earlier return, UniqueFd closes the socket.
    result.fd = std::move(fd);
    return result;
}

}  // namespace dw::server
