/*
 * Maps a request path to a Route, maps a Route back to a short name, and says which routes need no
 * token and which take an upload. One table of exact paths serves both directions; result and job
 * paths are matched by prefix after it.
 */
#include "server/http/Routes.h"

#include <array>

namespace dw::server {

namespace {

struct FixedRoute {
    const char* path;
    Route route;
    const char* name;
};

// The table is searched in order, and each name here is the label routeName returns for its route.
constexpr std::array kFixedRoutes{
    FixedRoute{"/v1/convert", Route::Convert, "convert"},
    FixedRoute{"/v1/jobs", Route::Jobs, "jobs"},
    FixedRoute{"/", Route::Page, "page"},
    FixedRoute{"/openapi.json", Route::OpenApi, "openapi"},
    FixedRoute{"/health", Route::Health, "health"},
    FixedRoute{"/ready", Route::Ready, "ready"},
    FixedRoute{"/metrics", Route::Metrics, "metrics"},
    FixedRoute{"/version", Route::Version, "version"},
};

}  // namespace

Route routeOf(const QString& path) {
    for (const FixedRoute& fixed : kFixedRoutes) {
        // Matching is exact, so "/v1/jobs/" or "/health/" is not found in the table.
        if (path == QLatin1String(fixed.path)) {
            return fixed.route;
        }
    }
    // Any path under /v1/results/, with any number of further segments, is Result.
    if (path.startsWith(QStringLiteral("/v1/results/"))) {
        return Route::Result;
    }
    if (path.startsWith(QStringLiteral("/v1/jobs/"))) {
        const QString rest = path.mid(QStringLiteral("/v1/jobs/").size());
        // "/v1/jobs/abc" is Job and "/v1/jobs/abc/pictures.zip" is JobPictures; "/v1/jobs/abc/x"
        // is Other. "/v1/jobs/" alone gives Job with an empty rest.
        if (!rest.contains(QLatin1Char('/'))) {
            return Route::Job;
        }
        if (rest.count(QLatin1Char('/')) == 1 && rest.endsWith(QStringLiteral("/pictures.zip"))) {
            return Route::JobPictures;
        }
    }
    return Route::Other;
}

QString routeName(Route route) {
    // The prefix-matched routes are not in the table, so their names are given here.
    if (route == Route::Result) {
        return QStringLiteral("results");
    }
    if (route == Route::Job) {
        return QStringLiteral("job");
    }
    if (route == Route::JobPictures) {
        return QStringLiteral("job_pictures");
    }
    for (const FixedRoute& fixed : kFixedRoutes) {
        if (fixed.route == route) {
            return QString::fromLatin1(fixed.name);
        }
    }
    // Route::Other, and any route missing from the table, is named "other".
    return QStringLiteral("other");
}

bool needsNoToken(Route route) {
    // These four routes are served without a bearer token; every other route needs one, including
    // Other.
    return route == Route::Health || route == Route::Ready || route == Route::Page ||
           route == Route::OpenApi;
}

bool takesUpload(Route route) {
    return route == Route::Convert || route == Route::Jobs;
}

}  // namespace dw::server
