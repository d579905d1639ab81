#pragma once

#include <cstddef>

#include <QString>

struct sockaddr;
struct MHD_Connection;
struct MHD_Daemon;

namespace dw::server {

struct Request;

// What the library's callbacks are handed to, on its thread.
class HttpHandler {
  public:
    virtual ~HttpHandler() = default;
    // A request's headers are in (request null: the handler makes it), the next piece of its
    // body (*size bytes), or with none the library asks for its answer. MHD_YES or MHD_NO.
    virtual int access(MHD_Connection* connection, const char* url, const char* method,
                       const char* data, size_t* size, Request*& request) = 0;
    // The request has ended (answered, or cut off); the handler deletes it.
    virtual void completed(Request* request) = 0;
    // Whether a connection from client (its address, no port) may be taken.
    virtual bool admitConnection(const QString& client) = 0;
    virtual void connectionOpened(MHD_Connection* connection, int fd, const QString& client) = 0;
    virtual void connectionClosed(MHD_Connection* connection) = 0;
};

// The address of a client, without its port ("192.0.2.7", "2001:db8::1").
QString clientAddress(const sockaddr* address);

struct DaemonLimits {
    // The library's own limit: a little above the service's, which it keeps by cutting idle
    // connections off, so that the library never stops taking connections.
    unsigned maxConnections = 256;
    unsigned idleTimeoutSeconds = 30;
};

// Starts libmicrohttpd on its own thread over listenFd (it takes the socket, and closes it
// when it stops): null when it cannot start.
MHD_Daemon* startHttpDaemon(int listenFd, const DaemonLimits& limits, HttpHandler& handler);

}  // namespace dw::server
