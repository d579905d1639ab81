/*
 * Keeps every open connection in a map under one mutex, with live_ and perClient_ counting those
 * not yet cut. cut shuts a socket down, marks it, and takes it out of both counts at once. closed
 * later removes the entry, and also takes it out of the counts if it was never cut. admit only
 * decides; the caller's opened then records the connection. requestBegan and requestEnded move a
 * connection between working and waiting for headers, which is the state that cutLongestIdle and
 * cutSlowHeaders look at.
 */
#include "server/watch/ConnectionWatch.h"

#include <sys/socket.h>

namespace dw::server {

void ConnectionWatch::cut(Connection& connection) {
    if (connection.cut) {
        return;
    }
    // The socket is shut down, not closed: the library still owns the descriptor and closes it
    // when it sees the connection end.
    if (connection.fd >= 0) {
        ::shutdown(connection.fd, SHUT_RDWR);
    }
    connection.cut = true;
    // The counts drop at the cut rather than at close, so the room made is open at once to the
    // connection being admitted.
    --live_;
    --perClient_[connection.client];
}

bool ConnectionWatch::cutLongestIdle(const QString& client) {
    // A connection just opened is still sending its first headers: it is given a moment, so
    // that a flood of new connections cannot cut off the requests coming in beside it.
    const Clock::time_point idleSince = Clock::now() - limits_.grace;
    Connection* longest = nullptr;
    for (auto& [handle, connection] : connections_) {
        // Among uncut connections that have waited for headers at least the grace period, this
        // picks the one with the earliest waitingSince; an empty client means any client.
        if (!connection.cut && connection.waitingForHeaders &&
            connection.waitingSince <= idleSince &&
            (client.isEmpty() || connection.client == client) &&
            (longest == nullptr || connection.waitingSince < longest->waitingSince)) {
            longest = &connection;
        }
    }
    if (longest == nullptr) {
        return false;
    }
    cut(*longest);
    return true;
}

bool ConnectionWatch::admit(const QString& client) {
    const std::lock_guard lock(mutex_);
    // A client at its limit must free one of its own connections; with none of them idle, it is
    // refused without trying anyone else's.
    if (limits_.perClient > 0 && perClient_[client] >= limits_.perClient &&
        !cutLongestIdle(client)) {
        return false;
    }
    // A per-client cut has also lowered live_, so the total may now pass. With 256 live and a
    // total of 256, one idle connection of anyone is cut to make room.
    return live_ < limits_.total || cutLongestIdle(QString());
}

void ConnectionWatch::opened(MHD_Connection* connection, int fd, const QString& client) {
    const std::lock_guard lock(mutex_);
    // A new connection counts as waiting for headers from now, so it falls under both the grace
    // period and the header timeout.
    connections_[connection] = {fd, client, Clock::now(), true, false};
    ++live_;
    ++perClient_[client];
}

void ConnectionWatch::closed(MHD_Connection* connection) {
    const std::lock_guard lock(mutex_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) {
        return;
    }
    // A cut connection has already left the counts.
    if (!found->second.cut) {
        --live_;
        --perClient_[found->second.client];
    }
    // A client with no counted connection left is dropped from the map.
    if (perClient_[found->second.client] <= 0) {
        perClient_.erase(found->second.client);
    }
    connections_.erase(found);
}

int ConnectionWatch::requestBegan(MHD_Connection* connection) {
    const std::lock_guard lock(mutex_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) {
        return -1;
    }
    // While a request runs, the connection is neither idle nor slow, so neither kind of cut
    // reaches it.
    found->second.waitingForHeaders = false;
    return found->second.fd;
}

void ConnectionWatch::requestEnded(MHD_Connection* connection) {
    const std::lock_guard lock(mutex_);
    const auto found = connections_.find(connection);
    if (found != connections_.end()) {
        // Idle time between kept-alive requests is measured from here.
        found->second.waitingForHeaders = true;
        found->second.waitingSince = Clock::now();
    }
}

QString ConnectionWatch::clientOf(MHD_Connection* connection) const {
    const std::lock_guard lock(mutex_);
    const auto found = connections_.find(connection);
    return found == connections_.end() ? QString() : found->second.client;
}

void ConnectionWatch::cutSlowHeaders(Clock::time_point now, std::chrono::seconds limit) {
    const std::lock_guard lock(mutex_);
    for (auto& [handle, connection] : connections_) {
        // The wait must be strictly longer than limit; the grace period does not apply here.
        if (connection.waitingForHeaders && !connection.cut &&
            now - connection.waitingSince > limit) {
            // A client too slow with its headers (or idle between requests) is cut off.
            cut(connection);
        }
    }
}

}  // namespace dw::server
