/*
 * Sends answers through libmicrohttpd and records each request once it has ended. send() stamps
 * the status, error code and byte count on the Request before queuing the answer, so ended() can
 * log them later. ended() gives a status to an upload route that was never answered and then
 * writes one log line for each request that has a status. The metrics get the route and status
 * when an answer is queued, and a conversion's time only for requests that ran one.
 */
#include "server/Responder.h"

#include <microhttpd.h>

#include <cstdio>

#include "server/Request.h"
#include "server/conversion/ConvertAnswer.h"
#include "server/http/Cors.h"
#include "server/log/RequestLog.h"
#include "server/probes/Metrics.h"

namespace dw::server {

namespace {

double secondsSince(Request::Clock::time_point started) {
    // This uses the steady clock, so changes to the wall clock do not skew the durations.
    return std::chrono::duration<double>(Request::Clock::now() - started).count();
}

// The path as the log shows it: a link's picture name (a client's deck name) left out, no
// control characters, at most 200 characters.
QString loggedPath(const Request& request) {
    // The path is cut to 200 characters first, so the name search below looks only within those
    // characters.
    QString path = request.path.left(200);
    if (request.route == Route::Result) {
        // The search starts just past "/v1/results/", so the first slash it finds is the one after
        // the ID. "/v1/results/ab12/talk_Slide3.jpg" is logged as "/v1/results/ab12/...", and a
        // path with no such slash is kept whole.
        const qsizetype name =
            path.indexOf(QLatin1Char('/'), QStringLiteral("/v1/results/").size());
        if (name > 0) {
            path = path.left(name) + QStringLiteral("/...");
        }
    }
    for (QChar& c : path) {
        // Characters below 0x20 and DEL become '?', so a path cannot break or forge a log line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = QLatin1Char('?');
        }
    }
    return path;
}

}  // namespace

void logLine(const QString& text) {
    std::fprintf(stderr, "dapplewick-server: %s\n", text.toLocal8Bit().constData());
    // The flush after each line keeps a line from waiting in the buffer.
    std::fflush(stderr);
}

int Responder::send(MHD_Connection* connection, Request& request, Answer answer) {
    request.status = answer.status;
    request.code = errorCodeOf(answer);
    request.bytesOut = answer.bytes();
    answer.headers.emplace_back("X-Request-Id", request.id.toLatin1());
    if (!request.corsOrigin.isEmpty()) {
        allowOrigin(answer, request.corsOrigin);
    }
    MHD_Response* response = answer.response();
    // When the response cannot be built, the request's status, code and size are overwritten so
    // that the log and metrics match the 500 that is actually sent.
    if (response == nullptr) {
        Answer fallback = Answer::error(
            {500, QStringLiteral("internal"), QStringLiteral("The answer could not be made.")});
        request.status = fallback.status;
        request.code = QStringLiteral("internal");
        request.bytesOut = fallback.bytes();
        response = fallback.response();
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(request.status), response);
    // Destroying the response after queuing drops only this code's reference, and the library
    // keeps the queued response until it is sent.
    MHD_destroy_response(response);
    metrics_.answered(routeName(request.route), request.status);
    if (request.conversion) {
        metrics_.converted(secondsSince(request.started));  // only requests that ran one
    }
    return queued;
}

void Responder::ended(Request& request) {
    // A status of 0 means send() never ran. Only upload routes are given one here, and any other
    // unanswered request is skipped below.
    if (request.status == 0 && takesUpload(request.route)) {
        // Cut off by the watchdog, or gone before its answer.
        request.status = request.cut ? request.cut->status : 499;
        request.code = request.cut ? request.cut->code : QStringLiteral("client_gone");
        metrics_.answered(routeName(request.route), request.status);
        if (request.conversion) {
            metrics_.converted(secondsSince(request.started));
        }
    }
    if (request.status == 0) {
        return;  // nothing was asked of it (the connection ended before the answer)
    }
    // The duration is measured here at the end of the request, not when the answer was queued.
    log_.write({request.id, request.client, request.method, loggedPath(request), request.status,
                request.code, request.bytesIn, request.bytesOut, request.slides,
                secondsSince(request.started)});
}

}  // namespace dw::server
