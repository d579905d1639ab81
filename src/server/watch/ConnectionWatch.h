#pragma once

#include <chrono>
#include <map>
#include <mutex>

struct MHD_Connection;

namespace dw::server {

// The open connections and whether each waits for a request's headers (a new connection, or
// one kept open between requests), so that one too slow with them is cut off. Any thread.
class ConnectionWatch {
  public:
    using Clock = std::chrono::steady_clock;

    void opened(MHD_Connection* connection, int fd);
    // Called before the library closes the socket: the watch never touches a closed one.
    void closed(MHD_Connection* connection);
    // A request's headers are in: its socket (-1 when not known).
    int requestBegan(MHD_Connection* connection);
    // The request has ended: the connection waits for the next one's headers.
    void requestEnded(MHD_Connection* connection);

    // Cuts off the connections that have waited longer than limit for headers; the library
    // sees them end and closes them.
    void cutSlowHeaders(Clock::time_point now, std::chrono::seconds limit);

  private:
    struct Connection {
        int fd = -1;
        Clock::time_point waitingSince;
        bool waitingForHeaders = true;
    };
    std::mutex mutex_;
    std::map<MHD_Connection*, Connection> connections_;
};

}  // namespace dw::server
