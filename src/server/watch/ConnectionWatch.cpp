#include "server/watch/ConnectionWatch.h"

#include <sys/socket.h>

namespace dw::server {

void ConnectionWatch::opened(MHD_Connection* connection, int fd) {
    const std::lock_guard lock(mutex_);
    connections_[connection] = {fd, Clock::now(), true};
}

void ConnectionWatch::closed(MHD_Connection* connection) {
    const std::lock_guard lock(mutex_);
    connections_.erase(connection);
}

int ConnectionWatch::requestBegan(MHD_Connection* connection) {
    const std::lock_guard lock(mutex_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) {
        return -1;
    }
    found->second.waitingForHeaders = false;
    return found->second.fd;
}

void ConnectionWatch::requestEnded(MHD_Connection* connection) {
    const std::lock_guard lock(mutex_);
    const auto found = connections_.find(connection);
    if (found != connections_.end()) {
        found->second.waitingForHeaders = true;
        found->second.waitingSince = Clock::now();
    }
}

void ConnectionWatch::cutSlowHeaders(Clock::time_point now, std::chrono::seconds limit) {
    const std::lock_guard lock(mutex_);
    for (auto& [connection, state] : connections_) {
        if (state.waitingForHeaders && state.fd >= 0 && now - state.waitingSince > limit) {
            // A client too slow with its headers (or idle between requests) is cut off.
            ::shutdown(state.fd, SHUT_RDWR);
            state.waitingSince = Clock::time_point::max() - limit;
        }
    }
}

}  // namespace dw::server
