#include "server/Responder.h"

#include <microhttpd.h>

#include <cstdio>

#include "server/Request.h"
#include "server/conversion/ConvertAnswer.h"
#include "server/probes/Metrics.h"

namespace dw::server {

void logLine(const QString& text) {
    std::fprintf(stderr, "dapplewick-server: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

int Responder::send(MHD_Connection* connection, Request& request, Answer answer) {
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
    record(request, status, code);
    return queued;
}

void Responder::record(Request& request, int status, const QString& code) {
    request.recorded = true;
    metrics_.answered(routeName(request.route), status);
    if (request.route != Route::Convert) {
        return;
    }
    const double seconds =
        std::chrono::duration<double>(Request::Clock::now() - request.started).count();
    metrics_.converted(seconds);
    logLine(QStringLiteral("%1 /v1/convert %2%3 %4 s")
                .arg(request.method)
                .arg(status)
                .arg(code.isEmpty() ? QString() : QLatin1Char(' ') + code)
                .arg(seconds, 0, 'f', 2));
}

}  // namespace dw::server
