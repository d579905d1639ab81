/*
 * Carries a conversion or job request through the library's callbacks. begin checks it at its
 * headers; proceed takes each piece of its body, and when called with no bytes it sends a ready
 * answer or finishes the body. bodyComplete checks the whole form, then either starts a job and
 * answers 202 at once, or admits a conversion to the queue and runs it as a RequestConversion with
 * its connection suspended. conversionDone, on the thread that ends the conversion, stores the
 * answer in the request and resumes the connection, so the next empty proceed sends it.
 */
#include "server/conversion/ConvertRequests.h"

#include <microhttpd.h>

#include "server/Request.h"
#include "server/Responder.h"
#include "server/conversion/ConversionQueue.h"
#include "server/conversion/ConvertAnswer.h"
#include "server/http/RequestHeaders.h"
#include "server/jobs/Callback.h"
#include "server/jobs/JobAnswers.h"
#include "server/jobs/JobRunner.h"
#include "server/probes/Metrics.h"
#include "server/upload/UploadPool.h"

namespace dw::server {

namespace {

// A form's own bytes beside its files (boundaries, part headers, option fields).
constexpr qint64 kFormOverhead = 1024 * 1024;

// The same 503 as a conversion stopped by shutdown, with Retry-After 1.
HttpError shuttingDown() {
    return {503, QStringLiteral("shutting_down"),
            QStringLiteral("The service is shutting down; try again."), 1};
}

}  // namespace

// The upload limit plus the form's overhead, widened to 64 bits before multiplying: maxUploadMB
// 100 gives 104857600 + 1048576 = 105906176 bytes.
qint64 ConvertRequests::maxFormBytes() const {
    return qint64{parts_.options.maxUploadMB} * 1024 * 1024 + kFormOverhead;
}

int ConvertRequests::refuse(MHD_Connection* connection, Request& request, Answer answer) {
    if (refuseBeforeBody(uploadHeadersOf(connection), maxFormBytes())) {
        return parts_.responder.send(connection, request, std::move(answer));
    }
    request.answer = std::move(answer);
    return MHD_YES;
}

// Checked in this order: the form type, then whether the queue would take it, then the declared
// length. A request without Content-Length passes the size check here.
std::optional<HttpError> ConvertRequests::refusalAtHeaders(const UploadHeaders& headers) {
    if (!headers.boundary) {
        return HttpError{415, QStringLiteral("unsupported_media_type"),
                         QStringLiteral("A conversion is sent as multipart/form-data, its "
                                        "presentations in fields named \"file\".")};
    }
    if (auto busy = parts_.queue.refusalNow()) {
        return busy;
    }
    if (headers.length && *headers.length > maxFormBytes()) {
        return HttpError{413, QStringLiteral("too_large"),
                         QStringLiteral("The files of a request may have at most %1 MB together.")
                             .arg(parts_.options.maxUploadMB)};
    }
    return std::nullopt;
}

int ConvertRequests::begin(MHD_Connection* connection, Request& request,
                           std::optional<Answer> refused) {
    // The upload pool comes first, even before a refusal already earned: when the pool is full,
    // the answer goes out at once without reading or dropping the body.
    if (auto full = parts_.uploads.admit(&request, request.fd)) {
        // Not even its body can be taken in: it is told at once.
        return parts_.responder.send(connection, request, Answer::error(*full));
    }
    if (refused) {
        return refuse(connection, request, std::move(*refused));
    }
    const UploadHeaders headers = uploadHeadersOf(connection);
    if (auto refusal = refusalAtHeaders(headers)) {
        return refuse(connection, request, Answer::error(*refusal));
    }
    QString why;
    // The files' limit without the form's overhead; the third value says whether the route is
    // /v1/jobs.
    const UploadLimits limits{qint64{parts_.options.maxUploadMB} * 1024 * 1024,
                              parts_.options.maxFiles, request.route == Route::Jobs};
    request.upload = UploadIntake::open(parts_.folder, *headers.boundary, limits, &why);
    if (!request.upload) {
        return refuse(
            connection, request,
            Answer::error({500, QStringLiteral("storage_failed"),
                           QStringLiteral("The upload could not be stored: %1.").arg(why)}));
    }
    // Kept for conversionDone, which chooses JSON or pictures by it.
    request.wantsJson = headers.wantsJson;
    return MHD_YES;
}

// With no bytes, a stored answer comes first (set by refuse or by conversionDone), then a running
// conversion is left alone, and only then is the body taken as complete.
int ConvertRequests::proceed(MHD_Connection* connection, Request& request, const char* data,
                             size_t* size) {
    if (*size > 0) {
        return takeBody(request, data, size);
    }
    if (request.answer) {
        Answer answer = std::move(*request.answer);
        request.answer.reset();
        parts_.uploads.leave(&request);
        parts_.queue.resumed(request);
        return parts_.responder.send(connection, request, std::move(answer));
    }
    if (request.conversion) {
        return MHD_YES;  // still converting
    }
    return bodyComplete(connection, request);
}

// Every byte counts toward the pool's pace and bytesIn, dropped or not; setting *size to 0 tells
// libmicrohttpd the piece was consumed.
int ConvertRequests::takeBody(Request& request, const char* data, size_t* size) {
    // The pool cuts off a body too slow or past its time.
    parts_.uploads.received(&request, static_cast<qint64>(*size));
    request.bytesIn += static_cast<qint64>(*size);
    // A request answered before its form is looked at (refused at its headers) drops it.
    if (request.upload && !request.answer) {
        request.upload->feed(std::string_view(data, *size));
    }
    *size = 0;
    return MHD_YES;
}

// Checks run in order: the form itself, the service closing, then the callback's host. A job skips
// queue admission and is started at once.
int ConvertRequests::bodyComplete(MHD_Connection* connection, Request& request) {
    parts_.uploads.leave(&request);
    std::optional<HttpError> error = request.upload->finish(request.options);
    // Closing is checked after the form is finished, so a form that completes during shutdown
    // earns 503 with Retry-After 1.
    if (!error && parts_.queue.closing()) {
        error = shuttingDown();
    }
    const QString callback = request.upload->callback();
    if (!error && !callback.isEmpty()) {
        if (auto refused = parts_.callbacks.refusal(callback)) {
            error = HttpError{400, QStringLiteral("bad_option"), *refused};
        }
    }
    if (!error && request.route == Route::Jobs) {
        return startJob(connection, request);
    }
    if (!error) {
        error = parts_.queue.admit(request);  // counted from now on, its upload whole
    }
    if (error) {
        return parts_.responder.send(connection, request, Answer::error(*error));
    }
    startConversion(connection, request);
    return MHD_YES;
}

int ConvertRequests::startJob(MHD_Connection* connection, Request& request) {
    auto started = parts_.jobs.start(request.upload->folder(), request.upload->decks(),
                                     request.options, request.upload->callback());
    if (const HttpError* refused = std::get_if<HttpError>(&started)) {
        return parts_.responder.send(connection, request, Answer::error(*refused));
    }
    return parts_.responder.send(connection, request,
                                 jobStartedAnswer(std::get<QJsonObject>(started)));
}

// The queue holds the request as converting, and the connection is suspended, before the
// conversion starts. Its done callback resumes the connection and may run on another thread as
// soon as the conversion starts. The callback captures this and the request by reference.
void ConvertRequests::startConversion(MHD_Connection* connection, Request& request) {
    request.conversion = std::make_unique<RequestConversion>(
        request.upload->decks(), request.options, request.upload->folder()->path(),
        parts_.options.maxSlides, parts_.scheduler, [this, &request] { conversionDone(request); });
    parts_.queue.converting(request);
    MHD_suspend_connection(connection);
    request.conversion->start();
}

// Runs where the conversion ends. Each failed deck's cause is counted in the metrics. The answer
// is built and stored before the queue hears of the end and the connection is resumed, so proceed
// finds it. The seconds run from request.started, not from the conversion's start.
void ConvertRequests::conversionDone(Request& request) {
    AnswerChoice choice;
    choice.json = request.wantsJson;
    choice.format = request.options.format;
    choice.linkLifetime = std::chrono::seconds(parts_.options.linkSeconds);
    choice.timeoutSeconds = parts_.options.timeoutSeconds;
    choice.maxSlides = parts_.options.maxSlides;
    const std::vector<DeckOutcome> outcomes = request.conversion->outcomes();
    for (const DeckOutcome& outcome : outcomes) {
        if (outcome.cause) {
            parts_.metrics.failed(codeOfKind(*outcome.cause));
        }
    }
    request.slides = request.conversion->slidesRendered();
    parts_.metrics.slidesRendered(request.slides);
    request.answer = convertAnswer(outcomes, request.conversion->stopReason(), choice,
                                   request.upload->folder(), parts_.store);
    const double seconds =
        std::chrono::duration<double>(Request::Clock::now() - request.started).count();
    parts_.queue.converted(request, seconds);
    MHD_resume_connection(request.connection);
}

}  // namespace dw::server
