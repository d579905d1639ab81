/*
 * Runs the HTTP service on libmicrohttpd: it routes requests, takes in multipart uploads, runs
 * conversions on the shared render scheduler and answers them, while a watcher thread enforces the
 * header timeout, request deadlines and clients that hang up. The library calls access() several
 * times for each request through ServiceCallbacks. The first call creates a Request in the
 * library's per-request slot, later calls bring body chunks, and a call with no data sends the
 * answer, which is why most answers are parked in request->answer until then. A conversion
 * suspends its connection; the job's thread makes the answer and resumes it, and the library's
 * next call sends it. mutex_ guards connections_, converting_, held_, suspended_ and the state
 * flags, and changed_ wakes drain(), stopAll() and the watcher when these change.
 */
#include "server/Service.h"

#include <microhttpd.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "helpers/LibreOfficeLocation.h"
#include "helpers/LibreOfficeVersion.h"
#include "helpers/MachineShare.h"
#include "helpers/OfficeAppFactory.h"
#include "helpers/ProfileOwnership.h"
#include "render/RenderScheduler.h"
#include "server/Answer.h"
#include "server/ConvertAnswer.h"
#include "server/FormUpload.h"
#include "server/MultipartParser.h"
#include "server/RequestConversion.h"

namespace dw::server {

namespace {

using Clock = std::chrono::steady_clock;

// Headers and the read buffer of one connection: past this, the library answers 431.
constexpr size_t kConnectionMemory = 64 * 1024;
// A form's own bytes beside its files (boundaries, part headers, option fields).
constexpr qint64 kFormOverhead = 1024 * 1024;

QByteArray header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    // An absent header becomes an empty array, so callers can compare or parse it without a null
    // check.
    return value == nullptr ? QByteArray() : QByteArray(value);
}

QByteArray compactJson(const QJsonObject& object) {
    // The trailing newline makes every JSON body end with a line break.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void logLine(const QString& text) {
    std::fprintf(stderr, "dapplewick-server: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

// State for one request from its first access() call to completed(), which deletes it. Between
// calls, the library holds the pointer in its request slot.
struct Service::Request {
    enum class Route { Convert, Result, Health, Ready, Metrics, Version, Other };
    Route route = Route::Other;
    // The label used in the metrics, set together with route.
    QString routeName = QStringLiteral("other");
    QString path;
    QString method;
    Clock::time_point started = Clock::now();
    Clock::time_point deadline;
    bool counted = false;    // against the queue
    // Set by record(), so completed() can tell a conversion that ended unanswered and count it
    // once as 499.
    bool recorded = false;   // in the log and the metrics
    bool suspended = false;  // for its conversion, and not yet back (the service's lock)
    MHD_Connection* connection = nullptr;
    int fd = -1;

    // A conversion.
    bool wantsJson = false;
    // Once an error is known, the remaining body is taken in unparsed so the answer can follow the
    // whole body.
    bool discarding = false;         // the rest of the body is read and dropped
    std::optional<HttpError> error;  // answered once the body is in
    // Shared, because convertAnswer is given it as well, so links can keep the folder alive after
    // the request is deleted.
    std::shared_ptr<PrivateFolder> folder;
    std::unique_ptr<FormUpload> form;
    std::unique_ptr<MultipartParser> parser;
    PictureOptions options;
    std::unique_ptr<RequestConversion> conversion;
    std::optional<Answer> answer;  // made by the conversion's thread, sent once resumed
};

// The library's callbacks, in its own types.
struct ServiceCallbacks {
    static MHD_Result access(void* cls, MHD_Connection* connection, const char* url,
                             const char* method, const char* /*version*/, const char* uploadData,
                             size_t* uploadSize, void** slot) {
        // The slot is reinterpreted as a reference to a Request pointer, so setting request in
        // access() writes the library's slot, and the next call for the same request gets it back.
        auto*& request = reinterpret_cast<Service::Request*&>(*slot);
        // Any result other than MHD_YES becomes MHD_NO, which makes the library end the
        // connection.
        return static_cast<Service*>(cls)->access(connection, url, method, uploadData, uploadSize,
                                                  request) == MHD_YES
                   ? MHD_YES
                   : MHD_NO;
    }
    static void completed(void* cls, MHD_Connection* /*connection*/, void** slot,
                          MHD_RequestTerminationCode /*how*/) {
        auto* request = static_cast<Service::Request*>(*slot);
        *slot = nullptr;
        static_cast<Service*>(cls)->completed(request);
    }
    static void connection(void* cls, MHD_Connection* connection, void** /*socketSlot*/,
                           MHD_ConnectionNotificationCode what) {
        auto* service = static_cast<Service*>(cls);
        // Every notification other than STARTED is treated as a close.
        if (what == MHD_CONNECTION_NOTIFY_STARTED) {
            service->connectionStarted(connection);
        } else {
            service->connectionClosed(connection);
        }
    }
};

Service::Service(ServerOptions options, std::optional<BearerToken> token)
    : options_(std::move(options)), token_(std::move(token)) {}

Service::~Service() {
    // Shutdown order: conversions are stopped and their connections resumed, then the daemon is
    // stopped, then stopping_ ends the watch loop and both threads are joined. The scheduler is
    // reset before the factory it was built from.
    stopAll();
    if (daemon_ != nullptr) {
        MHD_stop_daemon(daemon_);
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
    if (warmer_.joinable()) {
        warmer_.join();
    }
    links_.clear();
    scheduler_.reset();
    factory_.reset();
}

bool Service::start(UniqueFd listenFd, QString* error) {
    QString why;
    // The folders of servers that were killed before they could remove their own; never a
    // live server's, which holds the lock in its folder.
    const QString stem = QStringLiteral("dapplewick-server-");
    // Folders left behind by earlier servers are removed before this server makes its own under
    // the same stem.
    sweepAbandonedFolders(QFile::encodeName(QDir::tempPath()).toStdString(),
                          QFile::encodeName(stem).toStdString());
    root_ = std::make_unique<PrivateFolder>(QDir::tempPath(), stem, &why);
    if (!root_->valid()) {
        *error = why;
        return false;
    }
    rootOwner_ = claimProfileFolder(QFile::encodeName(root_->path()).toStdString());
    // A helpers option of 0 selects the default count.
    helpers_ = options_.helpers > 0 ? options_.helpers : defaultHelperCount();
    OfficeOptions office;
    // A helper's every request ends a little after the request's own time, so that the
    // request's limit is what a client is told of.
    office.openDeadline = std::chrono::seconds(options_.timeoutSeconds + 5);
    office.renderDeadline = office.openDeadline;
    office.maxIdle = helpers_;
    factory_ = makePresentationAppFactory(office);
    scheduler_ =
        std::make_unique<RenderScheduler>(*factory_, RenderSchedulerOptions::withHelpers(helpers_));

    // Until the daemon has started, listenFd_ keeps the socket, and release() below hands it over
    // only on success.
    listenFd_ = std::move(listenFd);
    // poll(), not epoll: libmicrohttpd 0.9.75 with epoll misses a client that closes in the
    // middle of its upload, and keeps the connection until the idle timeout.
    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_ALLOW_SUSPEND_RESUME;
    // This sets the connection limit, idle timeout and per-connection memory, and registers
    // completed() and the connection notifications, all with this Service as context.
    // MHD_OPTION_END ends the list.
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &ServiceCallbacks::access, this, MHD_OPTION_LISTEN_SOCKET,
        static_cast<MHD_socket>(listenFd_.get()), MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(options_.maxConnections), MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(options_.idleTimeoutSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        kConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED, &ServiceCallbacks::completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &ServiceCallbacks::connection, this, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        *error = QStringLiteral("the HTTP server could not be started");
        return false;
    }
    // The library closes the listening socket when it stops.
    listenFd_.release();
    // The watcher and the warmer start only once the daemon is up.
    watcher_ = std::thread([this] { watch(); });
    warmer_ = std::thread([this] { warmUp(); });
    return true;
}

void Service::warmUp() {
    // Warming runs without the lock because it may take long. warmed_ is set even when it fails,
    // and readiness_ then keeps the reason, which /ready reports as 503.
    const std::optional<Failure> failure = scheduler_->warmUp(helpers_);
    const std::lock_guard lock(mutex_);
    warmed_ = true;
    if (failure) {
        readiness_ = failure->description();
        logLine(QStringLiteral("no helper can be started: ") + failure->description());
    }
}

bool Service::drain(std::chrono::seconds within) {
    std::unique_lock lock(mutex_);
    draining_ = true;
    // draining_ makes new conversions get 503 and /ready answer 503. The result is true if every
    // held request ended within the time given.
    return changed_.wait_for(lock, within, [&] { return held_ == 0; });
}

void Service::stopAll() {
    std::unique_lock lock(mutex_);
    draining_ = true;
    closing_ = true;  // an upload that ends now starts no conversion
    // Each stopped conversion finishes on its job's thread and calls conversionDone(), which
    // resumes its connection and lowers suspended_.
    for (Request* request : converting_) {
        request->conversion->stop(StopReason::ShuttingDown);
    }
    // The library may only stop once every connection is resumed; the answers then go out
    // (uploads still coming in are cut off when it stops).
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return suspended_ == 0; });
    // The two waits are bounded, so shutdown continues after at most about 12 s even if requests
    // remain.
    changed_.wait_for(lock, std::chrono::seconds(2), [&] { return held_ == 0; });
}

bool Service::authorised(MHD_Connection* connection) const {
    // Without a configured token, every request is authorised.
    return !token_ || token_->accepts(header(connection, "Authorization"));
}

// This is called with mutex_ held, from beginConvert. With held_ 16 and 4 helpers there are 4
// waves, and an average of 7.5 s gives 30 s; the result is kept between 1 and 120.
int Service::retryAfter() const {
    // How long the requests held take to clear, roughly.
    const double waves = std::ceil(static_cast<double>(held_) / std::max(helpers_, 1));
    return std::clamp(static_cast<int>(std::ceil(averageSeconds_ * std::max(waves, 1.0))), 1, 120);
}

void Service::connectionStarted(MHD_Connection* connection) {
    // The fd is looked up outside the lock. When it is unavailable it is stored as -1, which the
    // watcher skips.
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const std::lock_guard lock(mutex_);
    // A new connection starts its wait for headers now.
    connections_[connection] = {info != nullptr ? info->connect_fd : -1, Clock::now(), true};
}

void Service::connectionClosed(MHD_Connection* connection) {
    // Called before the library closes the socket: the watch never touches a closed one.
    const std::lock_guard lock(mutex_);
    connections_.erase(connection);
}

void Service::resumed(Request& request) {
    {
        const std::lock_guard lock(mutex_);
        // The flag makes this idempotent, so the call from continueConvert and the call from
        // completed lower suspended_ only once between them.
        if (request.suspended) {
            request.suspended = false;
            --suspended_;
        }
    }
    changed_.notify_all();
}

void Service::completed(Request* request) {
    if (request == nullptr) {
        return;
    }
    // Resumed for a client that had gone: the library ended it without asking for its answer.
    resumed(*request);
    {
        const std::lock_guard lock(mutex_);
        // held_ is lowered only for requests that beginConvert counted, and only here.
        if (request->counted) {
            --held_;
        }
        const auto found = connections_.find(request->connection);
        if (found != connections_.end()) {
            // On a kept-alive connection, the next request's headers are timed from now, so an
            // idle connection is cut after the header timeout.
            found->second.waitingForHeaders = true;
            found->second.waitingSince = Clock::now();
        }
    }
    changed_.notify_all();
    // Only conversions are given a 499 here; other routes always had an answer parked on their
    // first call.
    if (!request->recorded && request->route == Request::Route::Convert) {
        record(*request, 499, QStringLiteral("client_gone"));  // went before its answer
    }
    // Its conversion has finished (a request ends only once answered or cut off before it
    // started one); what it wrote goes with its folder, unless links keep that.
    delete request;
}

int Service::access(MHD_Connection* connection, const char* url, const char* method,
                    const char* uploadData, size_t* uploadSize, Request*& request) {
    // A later call for a request already begun.
    if (request != nullptr) {
        if (request->route == Request::Route::Convert) {
            return continueConvert(connection, *request, uploadData, uploadSize);
        }
        // Marking the chunk as consumed drops a body sent to a route that takes none.
        if (*uploadSize > 0) {
            *uploadSize = 0;  // a body nobody asked for
            return MHD_YES;
        }
        // Answered once the whole request is in, so that the connection may be kept.
        Answer answer = std::move(*request->answer);
        request->answer.reset();
        return send(connection, *request, std::move(answer));
    }
    request = new Request;
    request->connection = connection;
    request->path = QString::fromUtf8(url);
    // The method is kept to 16 characters for the log.
    request->method = QString::fromLatin1(method).left(16);
    {
        const std::lock_guard lock(mutex_);
        const auto found = connections_.find(connection);
        if (found != connections_.end()) {
            found->second.waitingForHeaders = false;
            // The socket is copied so the watcher can poll it for a hang-up during a conversion.
            request->fd = found->second.fd;
        }
    }
    const QByteArray verb(method);
    const bool get = verb == "GET" || verb == "HEAD";
    const QString& path = request->path;
    struct Route {
        QString path;
        Request::Route route;
        const char* name;
    };
    static const std::vector<Route> routes = {
        {QStringLiteral("/v1/convert"), Request::Route::Convert, "convert"},
        {QStringLiteral("/health"), Request::Route::Health, "health"},
        {QStringLiteral("/ready"), Request::Route::Ready, "ready"},
        {QStringLiteral("/metrics"), Request::Route::Metrics, "metrics"},
        {QStringLiteral("/version"), Request::Route::Version, "version"},
    };
    // Paths must match exactly, so "/health/" is not Health.
    for (const Route& route : routes) {
        if (path == route.path) {
            request->route = route.route;
            request->routeName = QString::fromLatin1(route.name);
        }
    }
    // Results match by prefix, since the ID and name follow it.
    if (path.startsWith(QStringLiteral("/v1/results/"))) {
        request->route = Request::Route::Result;
        request->routeName = QStringLiteral("results");
    }
    // Parking the answer and returning MHD_YES lets the library read the rest of the request and
    // call again.
    const auto later = [&](Answer answer) {
        request->answer = std::move(answer);
        return MHD_YES;
    };
    if (request->route == Request::Route::Other) {
        return later(Answer::error(
            {404, QStringLiteral("not_found"), QStringLiteral("There is nothing here.")}));
    }
    // The deadline counts from the first access() call, when the headers are in.
    request->deadline = request->started + std::chrono::seconds(options_.timeoutSeconds);
    const bool open =
        request->route == Request::Route::Health || request->route == Request::Route::Ready;
    // An unauthorised conversion goes through refuse(), because a body may follow it.
    if (!open && !authorised(connection)) {
        if (request->route != Request::Route::Convert) {
            return later(Answer::error({401, QStringLiteral("unauthorized"),
                                        QStringLiteral("This service needs \"Authorization: "
                                                       "Bearer TOKEN\".")}));
        }
        return refuse(connection, *request,
                      {401, QStringLiteral("unauthorized"),
                       QStringLiteral("This service needs \"Authorization: Bearer TOKEN\".")});
    }
    if (request->route == Request::Route::Convert) {
        if (verb != "POST") {
            HttpError error{405, QStringLiteral("method_not_allowed"),
                            QStringLiteral("Conversions are POSTed.")};
            Answer answer = Answer::error(error);
            answer.headers.emplace_back("Allow", "POST");
            return later(std::move(answer));
        }
        return beginConvert(connection, *request);
    }
    if (!get) {
        Answer answer = Answer::error({405, QStringLiteral("method_not_allowed"),
                                       QStringLiteral("Only GET is answered here.")});
        answer.headers.emplace_back("Allow", "GET, HEAD");
        return later(std::move(answer));
    }
    if (request->route == Request::Route::Result) {
        // /v1/results/ID/NAME; the library has undone the percent-encoding.
        const QString rest = path.mid(QStringLiteral("/v1/results/").size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const std::optional<QString> file =
            slash < 0 ? std::nullopt : links_.find(rest.left(slash), rest.mid(slash + 1));
        if (!file) {
            return later(
                Answer::error({404, QStringLiteral("not_found"),
                               QStringLiteral("No such picture, or its link has expired.")}));
        }
        Answer answer;
        // Any file not ending in ".png" is served as JPEG.
        answer.contentType = file->endsWith(QStringLiteral(".png")) ? "image/png" : "image/jpeg";
        answer.file = *file;
        // The download is named after the link's name, not the stored file's.
        answer.nameAttachment(rest.mid(slash + 1));
        return later(std::move(answer));
    }
    return later(simpleGet(*request));
}

Answer Service::simpleGet(const Request& request) {
    switch (request.route) {
        case Request::Route::Health:
            return Answer::json(200,
                                compactJson({{QStringLiteral("status"), QStringLiteral("ok")}}));
        case Request::Route::Ready: {
            const std::lock_guard lock(mutex_);
            // Draining is checked before warming, and warming before a failed start, so each state
            // reports its own code.
            if (draining_) {
                return Answer::error({503, QStringLiteral("shutting_down"),
                                      QStringLiteral("The service is shutting down.")});
            }
            if (!warmed_) {
                return Answer::error({503, QStringLiteral("starting"),
                                      QStringLiteral("The helpers are being started.")});
            }
            if (readiness_) {
                return Answer::error({503, QStringLiteral("unavailable"), *readiness_});
            }
            return Answer::json(200,
                                compactJson({{QStringLiteral("status"), QStringLiteral("ready")},
                                             {QStringLiteral("helpers"), helpers_}}));
        }
        case Request::Route::Metrics: {
            Metrics::Gauges gauges;
            gauges.helpers = helpers_;
            // The busy helper count is read outside the lock.
            gauges.helpersBusy = scheduler_->busyHelpers();
            gauges.linksHeld = links_.size();
            {
                const std::lock_guard lock(mutex_);
                gauges.inProgress = held_;
                gauges.queued = static_cast<int>(
                    std::count_if(converting_.begin(), converting_.end(),
                                  [](const Request* r) { return !r->conversion->started(); }));
            }
            Answer answer;
            answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
            answer.body = metrics_.text(gauges);
            return answer;
        }
        case Request::Route::Version: {
            // LibreOffice is located and its version read on each /version request.
            const LibreOfficeLocation found = findLibreOffice(LibreOfficeSearch::fromEnvironment());
            const QString libreOffice =
                found.programFolder.isEmpty() ? QString() : libreOfficeVersion(found.programFolder);
            return Answer::json(
                200, compactJson({{QStringLiteral("version"), QStringLiteral(DW_VERSION)},
                                  {QStringLiteral("libreoffice"), libreOffice}}));
        }
        default:
            break;
    }
    return Answer::error(
        {404, QStringLiteral("not_found"), QStringLiteral("There is nothing here.")});
}

int Service::refuse(MHD_Connection* connection, Request& request, const HttpError& error) {
    // An answer sent before the body is read closes the connection, and a client that sends
    // its body without waiting for "100 Continue" may then see a reset instead of the answer.
    // So the answer goes at once only to a client that waits (Expect), and for a body past the
    // limits or of unknown length; any other body is read, dropped, and then answered (which
    // also keeps the connection).
    const QByteArray length = header(connection, "Content-Length");
    bool known = false;
    const qint64 bytes = length.toLongLong(&known);
    const bool expects = header(connection, "Expect").toLower() == "100-continue";
    const bool small = known && bytes <= qint64{options_.maxUploadMB} * 1024 * 1024 + kFormOverhead;
    const bool chunked = header(connection, "Transfer-Encoding").toLower().contains("chunked");
    // With a 100 MB limit, a Content-Length of 200 MiB is answered now. A Content-Length of 5000
    // without Expect is read, dropped and then answered, and so is a zero or missing length that
    // is not chunked.
    if ((known && bytes > 0 && !small) || expects || (!known && chunked)) {
        return send(connection, request, Answer::error(error));
    }
    // continueConvert sends this error once the body has ended.
    request.error = error;
    request.discarding = true;
    return MHD_YES;
}

int Service::beginConvert(MHD_Connection* connection, Request& request) {
    const std::optional<std::string> boundary =
        MultipartParser::boundaryOf(header(connection, "Content-Type").toStdString());
    if (!boundary) {
        return refuse(connection, request,
                      {415, QStringLiteral("unsupported_media_type"),
                       QStringLiteral("A conversion is sent as multipart/form-data, its "
                                      "presentations in fields named \"file\".")});
    }
    {
        const std::lock_guard lock(mutex_);
        if (draining_) {
            // The fourth field is the Retry-After value, 1 s while shutting down.
            HttpError error{503, QStringLiteral("shutting_down"),
                            QStringLiteral("The service is shutting down; try again."), 1};
            return refuse(connection, request, error);
        }
        if (held_ >= options_.queue) {
            HttpError error{503, QStringLiteral("queue_full"),
                            QStringLiteral("The service is busy; try again later."), retryAfter()};
            return refuse(connection, request, error);
        }
        // From here the request counts against the queue. Every later refusal keeps it counted
        // until completed() releases it.
        ++held_;
        request.counted = true;
    }
    bool known = false;
    const qint64 length = header(connection, "Content-Length").toLongLong(&known);
    const qint64 maxBytes = qint64{options_.maxUploadMB} * 1024 * 1024;
    // For 100 MB the limit is 104857600 + 1048576 = 105906176 bytes. Without a length, FormUpload
    // enforces maxBytes as the data arrives.
    if (known && length > maxBytes + kFormOverhead) {
        return refuse(connection, request,
                      {413, QStringLiteral("too_large"),
                       QStringLiteral("The files of a request may have at most %1 MB together.")
                           .arg(options_.maxUploadMB)});
    }
    QString why;
    request.folder =
        std::make_shared<PrivateFolder>(root_->path(), QStringLiteral("request-"), &why);
    if (!request.folder->valid()) {
        return refuse(connection, request,
                      {500, QStringLiteral("storage_failed"),
                       QStringLiteral("The upload could not be stored: %1.").arg(why)});
    }
    request.form =
        std::make_unique<FormUpload>(request.folder->path(), maxBytes, options_.maxFiles);
    request.parser = std::make_unique<MultipartParser>(*boundary, *request.form);
    // Any Accept that contains "application/json" selects a JSON answer.
    request.wantsJson = header(connection, "Accept").contains("application/json");
    return MHD_YES;
}

int Service::continueConvert(MHD_Connection* connection, Request& request, const char* data,
                             size_t* size) {
    if (*size > 0) {
        // The deadline is checked only when data arrives, and MHD_NO ends the connection.
        if (Clock::now() > request.deadline) {
            return MHD_NO;  // a body this slow is cut off
        }
        // After the first failure the rest is dropped, and the form's own error, such as a limit,
        // is preferred over the parser's message.
        if (!request.discarding && !request.parser->feed(std::string_view(data, *size))) {
            request.discarding = true;
            request.error = request.form->error().value_or(
                HttpError{400, QStringLiteral("malformed_multipart"),
                          QStringLiteral("The form is malformed: %1.")
                              .arg(QString::fromStdString(request.parser->error()))});
        }
        *size = 0;
        return MHD_YES;
    }
    // The call after resumption finds the answer that conversionDone() made.
    if (request.answer) {
        Answer answer = std::move(*request.answer);
        request.answer.reset();
        resumed(request);
        return send(connection, request, std::move(answer));
    }
    // This is a call while the conversion is still running, and there is nothing to send yet.
    if (request.conversion) {
        return MHD_YES;  // still converting
    }
    if (!request.error && !request.parser->finish()) {
        request.error = HttpError{400, QStringLiteral("malformed_multipart"),
                                  QStringLiteral("The form is malformed: %1.")
                                      .arg(QString::fromStdString(request.parser->error()))};
    }
    if (!request.error && request.form->decks().empty()) {
        request.error = HttpError{400, QStringLiteral("no_file"),
                                  QStringLiteral("No presentation was sent: put each in a form "
                                                 "field named \"file\".")};
    }
    // Form fields carry the option names unchanged, so messages use those names as they are.
    const OptionSpelling spelled = [](const QString& name) { return name; };
    if (!request.error) {
        // The first bad field stops the check, and its message is the one answered.
        for (const auto& [name, value] : request.form->fields()) {
            if (auto problem = setPictureOption(request.options, name, value, spelled)) {
                request.error = HttpError{400, QStringLiteral("bad_option"), *problem};
                break;
            }
        }
    }
    if (!request.error) {
        if (auto conflict = pictureOptionsConflict(request.options, spelled)) {
            request.error = HttpError{400, QStringLiteral("bad_option"), *conflict};
        }
    }
    if (!request.error) {
        const std::lock_guard lock(mutex_);
        // closing_ is checked last, under the lock, so an upload that completes during stopAll()
        // gets 503 with Retry-After 1.
        if (closing_) {
            request.error =
                HttpError{503, QStringLiteral("shutting_down"),
                          QStringLiteral("The service is shutting down; try again."), 1};
        }
    }
    if (request.error) {
        return send(connection, request, Answer::error(*request.error));
    }
    startConversion(connection, request);
    return MHD_YES;
}

void Service::startConversion(MHD_Connection* connection, Request& request) {
    request.conversion = std::make_unique<RequestConversion>(
        request.form->decks(), request.options, request.folder->path(), options_.maxSlides,
        *scheduler_, [this, &request] { conversionDone(request); });
    {
        // Insertion happens under the lock stopAll() takes, so stopAll() either stops this
        // conversion itself or leaves closing_ for the check below.
        const std::lock_guard lock(mutex_);
        converting_.insert(&request);
        request.suspended = true;
        ++suspended_;
        if (closing_) {
            // Came in while the service began to stop: it ends at once, answered 503.
            request.conversion->stop(StopReason::ShuttingDown);
        }
    }
    // The connection is suspended before the job starts, so the resume in conversionDone() cannot
    // come before the suspend.
    MHD_suspend_connection(connection);
    request.conversion->start();
}

void Service::conversionDone(Request& request) {
    AnswerChoice choice;
    choice.json = request.wantsJson;
    choice.format = request.options.format;
    choice.linkLifetime = std::chrono::seconds(options_.linkSeconds);
    choice.timeoutSeconds = options_.timeoutSeconds;
    choice.maxSlides = options_.maxSlides;
    const std::vector<DeckOutcome> outcomes = request.conversion->outcomes();
    for (const DeckOutcome& outcome : outcomes) {
        if (outcome.cause) {
            // Each failed deck adds one failure under its cause's code.
            metrics_.failed(codeOfKind(*outcome.cause));
        }
    }
    metrics_.slidesRendered(request.conversion->slidesRendered());
    // The answer is stored before the resume below, so the library's next access() call finds it.
    request.answer =
        convertAnswer(outcomes, request.conversion->stopReason(), choice, request.folder, links_);
    const double seconds = std::chrono::duration<double>(Clock::now() - request.started).count();
    {
        const std::lock_guard lock(mutex_);
        converting_.erase(&request);
        // This is a moving average that gives the newest time a weight of 0.2: an average of 10 s
        // and a new time of 20 s give 12 s.
        averageSeconds_ = 0.8 * averageSeconds_ + 0.2 * seconds;
    }
    changed_.notify_all();
    // After the resume, the library calls access() again with no data, and continueConvert sends
    // the answer.
    MHD_resume_connection(request.connection);
}

int Service::send(MHD_Connection* connection, Request& request, Answer answer) {
    const int status = answer.status;
    const QString code = errorCodeOf(answer);
    MHD_Response* response = answer.response();
    if (response == nullptr) {
        Answer fallback = Answer::error(
            {500, QStringLiteral("internal"), QStringLiteral("The answer could not be made.")});
        response = fallback.response();
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    // The request is recorded after its answer is queued, with the status and code taken above.
    record(request, status, code);
    return queued;
}

void Service::record(Request& request, int status, const QString& code) {
    request.recorded = true;
    // Every route counts in the metrics, while the time and log line are kept only for
    // conversions.
    metrics_.answered(request.routeName, status);
    if (request.route == Request::Route::Convert) {
        const double seconds =
            std::chrono::duration<double>(Clock::now() - request.started).count();
        metrics_.converted(seconds);
        // This gives lines such as "POST /v1/convert 413 too_large 0.42 s", or "POST /v1/convert
        // 200 1.37 s" when there is no code.
        logLine(QStringLiteral("%1 /v1/convert %2%3 %4 s")
                    .arg(request.method)
                    .arg(status)
                    .arg(code.isEmpty() ? QString() : QLatin1Char(' ') + code)
                    .arg(seconds, 0, 'f', 2));
    }
}

void Service::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The loop wakes when something changes or every 100 ms.
        changed_.wait_for(lock, std::chrono::milliseconds(100));
        const Clock::time_point now = Clock::now();
        const auto headerTime = std::chrono::seconds(options_.headerTimeoutSeconds);
        for (auto& [connection, state] : connections_) {
            if (state.waitingForHeaders && state.fd >= 0 && now - state.waitingSince > headerTime) {
                // A client too slow with its headers (or idle between requests) is cut off;
                // the library sees the connection end and closes it.
                ::shutdown(state.fd, SHUT_RDWR);
                // Pushing waitingSince far ahead keeps the same connection from being shut down
                // again until access() or completed() resets it.
                state.waitingSince = Clock::time_point::max() - headerTime;
            }
        }
        std::vector<pollfd> watched;
        std::vector<Request*> requests;
        for (Request* request : converting_) {
            // A request past its deadline is stopped on every pass, but only the first reason
            // counts.
            if (now > request->deadline) {
                request->conversion->stop(StopReason::TimedOut);
            }
            if (request->fd >= 0) {
                // POLLRDHUP reports that the peer has closed its side of the connection.
                watched.push_back({request->fd, POLLRDHUP, 0});
                requests.push_back(request);
            }
        }
        // A timeout of 0 only checks the sockets and never blocks while the lock is held.
        if (!watched.empty() && ::poll(watched.data(), watched.size(), 0) > 0) {
            for (std::size_t i = 0; i < watched.size(); ++i) {
                // A hang-up, an error or a closed read side each stop the conversion as
                // ClientGone.
                if ((watched[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                    requests[i]->conversion->stop(StopReason::ClientGone);
                }
            }
        }
        // Links are expired without mutex_, so other threads are not held up by it.
        lock.unlock();
        links_.expire(now);
        lock.lock();
    }
}

}  // namespace dw::server
