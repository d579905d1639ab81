/*
 * Starts libmicrohttpd over an already listening socket and forwards its C callbacks to one
 * HttpHandler, which is passed as every callback's context. access carries the per-request Request
 * pointer through the library's slot; completed clears the slot before handing the pointer back
 * for deletion. admit filters new connections by client address, and connectionChanged reports
 * opens, with the socket and address, and closes.
 */
#include "server/http/HttpDaemon.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

namespace dw::server {

namespace {

// Headers and the read buffer of one connection: past this, the library answers 431.
constexpr size_t kConnectionMemory = 64 * 1024;

MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char* /*version*/, const char* data, size_t* size, void** slot) {
    // The slot is the library's per-request void*. Binding it as Request*& lets the handler create
    // the Request and have it stored for later calls on the same request.
    auto*& request = reinterpret_cast<Request*&>(*slot);
    // Anything the handler returns other than MHD_YES becomes MHD_NO, which makes the library
    // close the connection.
    return static_cast<HttpHandler*>(cls)->access(connection, url, method, data, size, request) ==
                   MHD_YES
               ? MHD_YES
               : MHD_NO;
}

void completed(void* cls, MHD_Connection* /*connection*/, void** slot,
               MHD_RequestTerminationCode /*how*/) {
    auto* request = static_cast<Request*>(*slot);
    *slot = nullptr;
    static_cast<HttpHandler*>(cls)->completed(request);
}

MHD_Result admit(void* cls, const sockaddr* address, socklen_t /*length*/) {
    return static_cast<HttpHandler*>(cls)->admitConnection(clientAddress(address)) ? MHD_YES
                                                                                   : MHD_NO;
}

void connectionChanged(void* cls, MHD_Connection* connection, void** /*socketSlot*/,
                       MHD_ConnectionNotificationCode what) {
    auto* handler = static_cast<HttpHandler*>(cls);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
        // Either piece of information may be unavailable; the handler then gets -1 as the
        // descriptor or an empty address.
        const MHD_ConnectionInfo* fd =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const MHD_ConnectionInfo* client =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        handler->connectionOpened(
            connection, fd != nullptr ? fd->connect_fd : -1,
            client != nullptr ? clientAddress(client->client_addr) : QString());
    } else {
        // Any notification code other than STARTED is reported as a close.
        handler->connectionClosed(connection);
    }
}

}  // namespace

QString clientAddress(const sockaddr* address) {
    // The buffer starts zeroed, so an address family other than IPv4 or IPv6 yields an empty
    // string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address == nullptr) {
        return {};
    }
    if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    }
    return QString::fromLatin1(text);
}

MHD_Daemon* startHttpDaemon(int listenFd, const DaemonLimits& limits, HttpHandler& handler) {
    // poll(), not epoll: libmicrohttpd 0.9.75 with epoll misses a client that closes in the
    // middle of its upload, and keeps the connection until the idle timeout.
    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_ALLOW_SUSPEND_RESUME;
    // The same handler is the context of each callback. kConnectionMemory caps each connection's
    // memory for headers and buffers. MHD_ALLOW_SUSPEND_RESUME lets the handler suspend
    // connections and resume them later.
    return MHD_start_daemon(flags, 0, &admit, &handler, &access, &handler, MHD_OPTION_LISTEN_SOCKET,
                            static_cast<MHD_socket>(listenFd), MHD_OPTION_CONNECTION_LIMIT,
                            limits.maxConnections, MHD_OPTION_CONNECTION_TIMEOUT,
                            limits.idleTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                            kConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED, &completed, &handler,
                            MHD_OPTION_NOTIFY_CONNECTION, &connectionChanged, &handler,
                            MHD_OPTION_END);
}

}  // namespace dw::server
