#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <QString>

#include "server/Responder.h"
#include "server/ServerOptions.h"
#include "server/http/BearerToken.h"
#include "server/http/HttpDaemon.h"
#include "server/http/HttpError.h"
#include "server/jobs/Callback.h"
#include "server/log/RequestLog.h"
#include "server/probes/Metrics.h"
#include "server/store/PrivateFolder.h"
#include "server/store/ResultStore.h"
#include "server/upload/UploadPool.h"
#include "server/watch/ConnectionWatch.h"
#include "util/UniqueFd.h"

namespace dw {
class HelperCensus;
class PresentationAppFactory;
class RenderScheduler;
}  // namespace dw

namespace dw::server {

class ConversionQueue;
class ConvertRequests;
class JobRunner;
class JobStore;
class Probes;
class Watchdog;

// The HTTP service: libmicrohttpd on one thread takes requests and uploads (straight to disk),
// conversions run as jobs of their own on the shared helpers, and a watchdog enforces the
// time limits, notices clients that went away and removes links whose time has passed. This
// class puts the parts together and routes each request to its part.
class Service : private HttpHandler {
  public:
    Service(ServerOptions options, std::optional<BearerToken> token);
    ~Service() override;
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
    bool makeFolder(QString* error);
    bool openStore(QString* error);
    void startHelpers();
    void startParts();

    int access(MHD_Connection* connection, const char* url, const char* method, const char* data,
               size_t* size, Request*& request) override;
    void completed(Request* request) override;
    bool admitConnection(const QString& client) override;
    void connectionOpened(MHD_Connection* connection, int fd, const QString& client) override;
    void connectionClosed(MHD_Connection* connection) override;

    Request* newRequest(MHD_Connection* connection, const char* url, const char* method);
    int route(MHD_Connection* connection, Request& request);
    int routeConversion(MHD_Connection* connection, Request& request);
    int answerWhenBodyIsIn(MHD_Connection* connection, Request& request, size_t* size);
    Answer answerOf(MHD_Connection* connection, const Request& request);
    bool authorised(MHD_Connection* connection) const;

    ServerOptions options_;
    std::optional<BearerToken> token_;
    int helpers_ = 1;
    RequestLog log_;
    Metrics metrics_;
    Responder responder_{metrics_, log_};
    ConnectionWatch connections_;
    UploadPool uploads_;
    CallbackHosts callbacks_;
    std::shared_ptr<HelperCensus> census_;
    // The lock that marks root_ as a live server's; let go of after root_ is removed.
    UniqueFd rootOwner_;
    std::unique_ptr<PrivateFolder> root_;
    std::unique_ptr<ResultStore> store_;
    std::unique_ptr<JobStore> jobStore_;
    std::unique_ptr<PresentationAppFactory> factory_;
    std::unique_ptr<RenderScheduler> scheduler_;
    std::unique_ptr<ConversionQueue> queue_;
    std::unique_ptr<JobRunner> jobs_;
    std::unique_ptr<ConvertRequests> convert_;
    std::unique_ptr<Probes> probes_;
    MHD_Daemon* daemon_ = nullptr;
    std::unique_ptr<Watchdog> watchdog_;
    std::thread warmer_;
};

}  // namespace dw::server
