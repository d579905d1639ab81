#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <QString>

#include "server/BearerToken.h"
#include "server/HttpError.h"
#include "server/LinkStore.h"
#include "server/Metrics.h"
#include "server/PrivateFolder.h"
#include "server/ServerOptions.h"
#include "util/UniqueFd.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace dw {
class PresentationAppFactory;
class RenderScheduler;
}  // namespace dw

namespace dw::server {

struct Answer;

// The HTTP service: libmicrohttpd on one thread takes requests and uploads (straight to disk),
// conversions run as jobs of their own on the shared helpers, and a watch thread enforces the
// time limits, notices clients that went away and removes links whose time has passed.
class Service {
  public:
    Service(ServerOptions options, std::optional<BearerToken> token);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Starts listening on listenFd (the service takes it) and starts the helpers; false, with
    // the reason, when it cannot.
    bool start(UniqueFd listenFd, QString* error);

    // SIGTERM: /ready says no, new conversions are answered 503, and the requests held may
    // finish. True when none is left within the time given.
    bool drain(std::chrono::seconds within);
    // Stops what still runs (answered 503) and waits briefly for the answers to go out.
    void stopAll();

  private:
    struct Request;
    struct Connection {
        int fd = -1;
        std::chrono::steady_clock::time_point waitingSince;
        bool waitingForHeaders = true;
    };

    friend struct ServiceCallbacks;

    int access(MHD_Connection* connection, const char* url, const char* method,
               const char* uploadData, size_t* uploadSize, Request*& request);
    void completed(Request* request);
    void resumed(Request& request);
    void connectionStarted(MHD_Connection* connection);
    void connectionClosed(MHD_Connection* connection);
    int beginConvert(MHD_Connection* connection, Request& request);
    int continueConvert(MHD_Connection* connection, Request& request, const char* data,
                        size_t* size);
    void startConversion(MHD_Connection* connection, Request& request);
    void conversionDone(Request& request);
    int send(MHD_Connection* connection, Request& request, Answer answer);
    void record(Request& request, int status, const QString& code);
    int refuse(MHD_Connection* connection, Request& request, const HttpError& error);
    Answer simpleGet(const Request& request);
    bool authorised(MHD_Connection* connection) const;
    int retryAfter() const;
    void watch();
    void warmUp();

    ServerOptions options_;
    std::optional<BearerToken> token_;
    int helpers_ = 1;
    Metrics metrics_;
    LinkStore links_;
    // The lock that marks root_ as a live server's; let go of after root_ is removed.
    UniqueFd rootOwner_;
    std::unique_ptr<PrivateFolder> root_;
    std::unique_ptr<PresentationAppFactory> factory_;
    std::unique_ptr<RenderScheduler> scheduler_;
    MHD_Daemon* daemon_ = nullptr;
    UniqueFd listenFd_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<MHD_Connection*, Connection> connections_;
    std::set<Request*> converting_;  // suspended while their conversion runs
    int held_ = 0;                   // conversion requests from their headers to their end
    int suspended_ = 0;              // connections suspended for a conversion and not yet resumed
    double averageSeconds_ = 5;      // of recent conversions, for Retry-After
    bool draining_ = false;          // /ready says no, no new request is taken
    bool closing_ = false;           // what is held is stopped, no conversion starts
    bool stopping_ = false;
    std::optional<QString> readiness_;  // empty: ready; else why not
    bool warmed_ = false;

    std::thread watcher_;
    std::thread warmer_;
};

}  // namespace dw::server
