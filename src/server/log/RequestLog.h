#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include <QString>
#include <QtGlobal>

namespace dw::server {

// One request as the log tells it.
struct LoggedRequest {
    QString id;      // X-Request-Id as the client sent it, or one made for it
    QString client;  // its address; written only in the lines that count refusals
    QString method;
    QString path;
    int status = 0;
    QString code;  // the error code; empty for a success
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    int slides = 0;
    double seconds = 0;
};

// One line per request on standard error (the journal under systemd): JSON by default, plain
// text when asked. Refusals (401, 408, 413, 429, 503 ...) are written once for each client,
// code and window of seconds; the rest of the window's are counted in one line at its end, so
// that a flood of refused clients does not flood the log. Any thread.
class RequestLog {
  public:
    enum class Format { Json, Text };

    explicit RequestLog(Format format, std::FILE* out = stderr,
                        std::chrono::seconds window = std::chrono::seconds(10))
        : format_(format), out_(out), window_(window) {}

    void write(const LoggedRequest& request);
    // A connection refused before it could send a request (too many from its client).
    void connectionRefused(const QString& client);
    // Writes the counts of the windows that have ended (the watchdog's tick).
    void flush(std::chrono::steady_clock::time_point now);

    // A status that refuses rather than serves.
    static bool isRefusal(int status);

  private:
    using Key = std::tuple<QString, int, QString>;  // client, status, code
    struct Window {
        std::chrono::steady_clock::time_point started;
        qint64 counted = 0;  // past the first, unwritten
    };
    bool countedInWindow(const Key& key);
    void writeLine(const QString& line);
    QString requestLine(const LoggedRequest& request) const;
    QString countLine(const Key& key, qint64 count) const;

    const Format format_;
    std::FILE* out_;
    const std::chrono::seconds window_;
    std::mutex mutex_;
    std::map<Key, Window> windows_;
};

}  // namespace dw::server
