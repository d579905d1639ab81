/*
 * Applies an operator's allow-list of origins: an origin is echoed back only when listed exactly,
 * and preflight answers name the methods and headers a page may send.
 */
#include "server/http/Cors.h"

namespace dw::server {

QString allowedOrigin(const QString& origin, const QStringList& allowed) {
    // Matching is exact string equality, so scheme, host and port must all be the same. An empty
    // Origin is never allowed.
    return !origin.isEmpty() && allowed.contains(origin) ? origin : QString();
}

void allowOrigin(Answer& answer, const QString& origin) {
    answer.headers.emplace_back("Access-Control-Allow-Origin", origin.toLatin1());
    // Vary: Origin is needed because Allow-Origin depends on the request's Origin, so a cache must
    // not reuse the answer for another origin.
    answer.headers.emplace_back("Vary", "Origin");
    answer.headers.emplace_back("Access-Control-Expose-Headers",
                                "Location, Retry-After, X-Request-Id, Content-Disposition");
}

Answer preflightAnswer(const QStringList& methods) {
    Answer answer;
    answer.status = 204;
    // OPTIONS is always appended: methods {"GET", "POST"} give "GET, POST, OPTIONS".
    answer.headers.emplace_back(
        "Access-Control-Allow-Methods",
        (methods + QStringList{QStringLiteral("OPTIONS")}).join(QStringLiteral(", ")).toLatin1());
    answer.headers.emplace_back("Access-Control-Allow-Headers",
                                "Authorization, Content-Type, Accept, X-Request-Id");
    // A browser may reuse this preflight result for 600 seconds.
    answer.headers.emplace_back("Access-Control-Max-Age", "600");
    return answer;
}

}  // namespace dw::server
