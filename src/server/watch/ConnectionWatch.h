#pragma once

#include <chrono>
#include <map>
#include <mutex>

#include <QString>

struct MHD_Connection;

namespace dw::server {

struct ConnectionLimits {
    int total = 256;     // connections at once
    int perClient = 32;  // from one address; 0: no limit
    // A connection opened this recently is still sending its first headers: never cut.
    std::chrono::milliseconds grace{1000};
};

// The open connections: their clients, and whether each waits for a request's headers (a new
// connection, or one kept open between requests), so that one too slow with them is cut off.
// It also decides who may connect: a client at its limit, or any when all connections are
// taken, gets room by cutting off the connection that has waited idle the longest (its own,
// or anyone's; one opened within the last second is still sending its headers and is spared),
// so that idle connections never keep a probe or a real request out; with none idle to cut,
// the new one is refused. Any thread.
class ConnectionWatch {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionWatch(ConnectionLimits limits) : limits_(limits) {}

    // Whether a connection from client may be taken (room made as said above).
    bool admit(const QString& client);
    void opened(MHD_Connection* connection, int fd, const QString& client);
    // Called before the library closes the socket: the watch never touches a closed one.
    void closed(MHD_Connection* connection);
    // A request's headers are in: its socket (-1 when not known).
    int requestBegan(MHD_Connection* connection);
    // The request has ended: the connection waits for the next one's headers.
    void requestEnded(MHD_Connection* connection);
    QString clientOf(MHD_Connection* connection) const;

    // Cuts off the connections that have waited longer than limit for headers; the library
    // sees them end and closes them.
    void cutSlowHeaders(Clock::time_point now, std::chrono::seconds limit);

  private:
    struct Connection {
        int fd = -1;
        QString client;
        Clock::time_point waitingSince;
        bool waitingForHeaders = true;
        bool cut = false;  // shut down, about to be closed
    };
    // Cuts the connection (of client, when not empty) that has waited idle the longest.
    bool cutLongestIdle(const QString& client);
    void cut(Connection& connection);

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::map<MHD_Connection*, Connection> connections_;
    std::map<QString, int> perClient_;  // connections not cut, by client
    int live_ = 0;                      // connections not cut
};

}  // namespace dw::server
