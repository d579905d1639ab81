#include "server/Service.h"

#include <microhttpd.h>

#include <QDir>
#include <QFile>

#include "helpers/HelperCensus.h"
#include "helpers/MachineShare.h"
#include "helpers/OfficeAppFactory.h"
#include "helpers/ProfileOwnership.h"
#include "render/RenderScheduler.h"
#include "server/Request.h"
#include "server/conversion/ConversionQueue.h"
#include "server/conversion/ConvertRequests.h"
#include "server/http/Cors.h"
#include "server/http/RequestHeaders.h"
#include "server/jobs/JobAnswers.h"
#include "server/jobs/JobRunner.h"
#include "server/jobs/JobStore.h"
#include "server/log/RequestId.h"
#include "server/probes/Probes.h"
#include "server/store/LinkAnswer.h"
#include "server/watch/Watchdog.h"
#include "server/web/WebAnswers.h"

namespace dw::server {

namespace {

Answer notFound() {
    return Answer::error(
        {404, QStringLiteral("not_found"), QStringLiteral("There is nothing here.")});
}

HttpError unauthorised() {
    return {401, QStringLiteral("unauthorized"),
            QStringLiteral("This service needs \"Authorization: Bearer TOKEN\".")};
}

// The methods a route answers.
QStringList allowedMethods(Route route) {
    if (takesUpload(route)) {
        return {QStringLiteral("POST")};
    }
    if (route == Route::Job) {
        return {QStringLiteral("GET"), QStringLiteral("HEAD"), QStringLiteral("DELETE")};
    }
    return {QStringLiteral("GET"), QStringLiteral("HEAD")};
}

// 405 for a method the route does not answer, with the methods it does.
std::optional<Answer> wrongMethod(const Request& request) {
    const QStringList allowed = allowedMethods(request.route);
    if (allowed.contains(request.method)) {
        return std::nullopt;
    }
    const QString message =
        takesUpload(request.route)
            ? QStringLiteral("Conversions are POSTed.")
            : QStringLiteral("Only %1 is answered here.").arg(allowed.join(QStringLiteral(", ")));
    Answer answer = Answer::error({405, QStringLiteral("method_not_allowed"), message});
    answer.headers.emplace_back("Allow", allowed.join(QStringLiteral(", ")).toLatin1());
    return answer;
}

// The answer goes once the whole request is in, so that the connection may be kept.
int later(Request& request, Answer answer) {
    request.answer = std::move(answer);
    return MHD_YES;
}

}  // namespace

namespace {

// A helper found stopped this long while a request waits on it is replaced.
constexpr std::chrono::seconds kHelperStallLimit{2};
// The library's limit above the service's own: room for connections being closed.
constexpr int kConnectionSlack = 16;

ConnectionLimits connectionLimits(const ServerOptions& options) {
    return {options.maxConnections, options.maxConnectionsPerClient};
}

UploadPace uploadPace(const ServerOptions& options) {
    UploadPace pace;
    pace.capacity = options.maxUploads;
    pace.minBytesPerSecond = qint64{options.minUploadRateKB} * 1024;
    pace.deadline = std::chrono::seconds(options.uploadTimeoutSeconds);
    return pace;
}

}  // namespace

Service::Service(ServerOptions options, std::optional<BearerToken> token)
    : options_(std::move(options)),
      token_(std::move(token)),
      log_(options_.textLog ? RequestLog::Format::Text : RequestLog::Format::Json),
      connections_(connectionLimits(options_)),
      uploads_(uploadPace(options_)),
      callbacks_(options_.callbackHosts),
      census_(std::make_shared<HelperCensus>()) {}

Service::~Service() {
    stopAll();
    if (daemon_ != nullptr) {
        MHD_stop_daemon(daemon_);
    }
    watchdog_.reset();
    if (warmer_.joinable()) {
        warmer_.join();
    }
    convert_.reset();
    jobs_.reset();
    scheduler_.reset();
    factory_.reset();
}

bool Service::makeFolder(QString* error) {
    // The folders of servers that were killed before they could remove their own; never a
    // live server's, which holds the lock in its folder.
    const QString stem = QStringLiteral("dapplewick-server-");
    sweepAbandonedFolders(QFile::encodeName(QDir::tempPath()).toStdString(),
                          QFile::encodeName(stem).toStdString());
    QString why;
    root_ = std::make_unique<PrivateFolder>(QDir::tempPath(), stem, &why);
    if (!root_->valid()) {
        *error = why;
        return false;
    }
    rootOwner_ = claimProfileFolder(QFile::encodeName(root_->path()).toStdString());
    return true;
}

bool Service::openStore(QString* error) {
    std::optional<LinkSigner> signer = LinkSigner::random();
    if (!options_.linkSecretFile.isEmpty()) {
        signer = LinkSigner::fromFile(options_.linkSecretFile, error);
        if (!signer) {
            return false;
        }
    }
    // Without a folder of the fleet's, the links are this service's alone.
    const QString folder = options_.resultsDir.isEmpty()
                               ? root_->path() + QStringLiteral("/results")
                               : options_.resultsDir;
    store_ = std::make_unique<ResultStore>(folder, *signer);
    jobStore_ = std::make_unique<JobStore>(folder + QStringLiteral("/jobs"));
    return store_->prepare(error) && jobStore_->prepare(error);
}

void Service::startHelpers() {
    helpers_ = options_.helpers > 0 ? options_.helpers : defaultHelperCount();
    OfficeOptions office;
    // A helper's every request ends a little after the request's own time, so that the
    // request's limit is what a client is told of.
    office.openDeadline = std::chrono::seconds(options_.timeoutSeconds + 5);
    office.renderDeadline = office.openDeadline;
    office.maxIdle = helpers_;
    office.keepWarm = std::min(options_.minHelpers, helpers_);
    office.stallLimit = kHelperStallLimit;
    office.census = census_;
    factory_ = makePresentationAppFactory(office);
    scheduler_ =
        std::make_unique<RenderScheduler>(*factory_, RenderSchedulerOptions::withHelpers(helpers_));
}

void Service::startParts() {
    queue_ = std::make_unique<ConversionQueue>(options_.queue, helpers_);
    JobSettings jobSettings;
    jobSettings.timeout = std::chrono::seconds(options_.timeoutSeconds);
    jobSettings.lifetime = std::chrono::seconds(options_.jobLifetimeSeconds);
    jobSettings.maxSlides = options_.maxSlides;
    jobs_ = std::make_unique<JobRunner>(
        JobRunner::Parts{*jobStore_, *store_, *queue_, metrics_, *scheduler_, jobSettings});
    convert_ = std::make_unique<ConvertRequests>(
        ConvertRequests::Parts{options_, *queue_, uploads_, responder_, metrics_, *store_,
                               *scheduler_, *jobs_, callbacks_, root_->path()});
    probes_ = std::make_unique<Probes>(
        Probes::Parts{helpers_, *queue_, uploads_, *store_, metrics_, *scheduler_, *census_});
}

bool Service::start(UniqueFd listenFd, QString* error) {
    if (!makeFolder(error) || !openStore(error)) {
        return false;
    }
    startHelpers();
    startParts();
    const DaemonLimits limits{static_cast<unsigned>(options_.maxConnections + kConnectionSlack),
                              static_cast<unsigned>(options_.idleTimeoutSeconds)};
    daemon_ = startHttpDaemon(listenFd.get(), limits, *this);
    if (daemon_ == nullptr) {
        *error = QStringLiteral("the HTTP server could not be started");
        return false;
    }
    // The library closes the listening socket when it stops.
    listenFd.release();
    watchdog_ = std::make_unique<Watchdog>(
        Watchdog::Parts{connections_, *queue_, uploads_, *store_, *jobs_, log_,
                        std::chrono::seconds(options_.headerTimeoutSeconds)});
    warmer_ = std::thread([this] { probes_->warmedUp(scheduler_->warmUp(helpers_)); });
    return true;
}

bool Service::drain(std::chrono::seconds within) {
    return queue_->drain(within);
}

void Service::stopAll() {
    if (jobs_) {
        jobs_->stopAll();
    }
    if (queue_) {
        queue_->stopAll();
    }
}

bool Service::authorised(MHD_Connection* connection) const {
    return !token_ || token_->accepts(requestHeader(connection, "Authorization"));
}

bool Service::admitConnection(const QString& client) {
    if (connections_.admit(client)) {
        return true;
    }
    metrics_.connectionRefused();
    log_.connectionRefused(client);
    return false;
}

void Service::connectionOpened(MHD_Connection* connection, int fd, const QString& client) {
    connections_.opened(connection, fd, client);
}

void Service::connectionClosed(MHD_Connection* connection) {
    connections_.closed(connection);
}

Request* Service::newRequest(MHD_Connection* connection, const char* url, const char* method) {
    auto* request = new Request;
    request->connection = connection;
    request->path = QString::fromUtf8(url);
    request->method = QString::fromLatin1(method).left(16);
    request->route = routeOf(request->path);
    request->fd = connections_.requestBegan(connection);
    request->client = connections_.clientOf(connection);
    request->id = requestIdOf(requestHeader(connection, "X-Request-Id"));
    request->corsOrigin = allowedOrigin(QString::fromLatin1(requestHeader(connection, "Origin")),
                                        options_.corsOrigins);
    return request;
}

int Service::access(MHD_Connection* connection, const char* url, const char* method,
                    const char* data, size_t* size, Request*& request) {
    if (request == nullptr) {
        request = newRequest(connection, url, method);
        return route(connection, *request);
    }
    if (takesUpload(request->route)) {
        return convert_->proceed(connection, *request, data, size);
    }
    return answerWhenBodyIsIn(connection, *request, size);
}

int Service::routeConversion(MHD_Connection* connection, Request& request) {
    std::optional<Answer> refused;
    if (!authorised(connection)) {
        refused = Answer::error(unauthorised());
    } else {
        refused = wrongMethod(request);
    }
    return convert_->begin(connection, request, std::move(refused));
}

int Service::route(MHD_Connection* connection, Request& request) {
    if (request.route == Route::Other) {
        return later(request, notFound());
    }
    request.deadline = request.started + std::chrono::seconds(options_.timeoutSeconds);
    if (request.method == QStringLiteral("OPTIONS") && !request.corsOrigin.isEmpty()) {
        return later(request, preflightAnswer(allowedMethods(request.route)));
    }
    if (takesUpload(request.route)) {
        return routeConversion(connection, request);
    }
    if (!needsNoToken(request.route) && !authorised(connection)) {
        return later(request, Answer::error(unauthorised()));
    }
    if (std::optional<Answer> refused = wrongMethod(request)) {
        return later(request, std::move(*refused));
    }
    return later(request, answerOf(connection, request));
}

Answer Service::answerOf(MHD_Connection* connection, const Request& request) {
    switch (request.route) {
        case Route::Result:
            return linkAnswer(*store_, request.path, queryArgument(connection, "expires"),
                              queryArgument(connection, "signature"));
        case Route::Job:
            return jobAnswer(*jobs_, request.method, request.path);
        case Route::JobPictures:
            return jobPicturesAnswer(*jobs_, *store_, request.path);
        case Route::Page:
            return pageAnswer();
        case Route::OpenApi:
            return openApiAnswer();
        default:
            return probes_->answer(request.route);
    }
}

int Service::answerWhenBodyIsIn(MHD_Connection* connection, Request& request, size_t* size) {
    if (*size > 0) {
        *size = 0;  // a body nobody asked for
        return MHD_YES;
    }
    Answer answer = std::move(*request.answer);
    request.answer.reset();
    return responder_.send(connection, request, std::move(answer));
}

void Service::completed(Request* request) {
    if (request == nullptr) {
        return;
    }
    // Resumed for a client that had gone: the library ended it without asking for its answer.
    queue_->resumed(*request);
    queue_->released(*request);
    request->cut = uploads_.leave(request);
    connections_.requestEnded(request->connection);
    responder_.ended(*request);
    // Its conversion has finished (a request ends only once answered or cut off before it
    // started one); what it wrote goes with its folder, unless links keep that.
    delete request;
}

}  // namespace dw::server
