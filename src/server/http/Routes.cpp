#include "server/http/Routes.h"

#include <array>

namespace dw::server {

namespace {

struct FixedRoute {
    const char* path;
    Route route;
    const char* name;
};

constexpr std::array kFixedRoutes{
    FixedRoute{"/v1/convert", Route::Convert, "convert"},
    FixedRoute{"/health", Route::Health, "health"},
    FixedRoute{"/ready", Route::Ready, "ready"},
    FixedRoute{"/metrics", Route::Metrics, "metrics"},
    FixedRoute{"/version", Route::Version, "version"},
};

}  // namespace

Route routeOf(const QString& path) {
    for (const FixedRoute& fixed : kFixedRoutes) {
        if (path == QLatin1String(fixed.path)) {
            return fixed.route;
        }
    }
    if (path.startsWith(QStringLiteral("/v1/results/"))) {
        return Route::Result;
    }
    return Route::Other;
}

QString routeName(Route route) {
    if (route == Route::Result) {
        return QStringLiteral("results");
    }
    for (const FixedRoute& fixed : kFixedRoutes) {
        if (fixed.route == route) {
            return QString::fromLatin1(fixed.name);
        }
    }
    return QStringLiteral("other");
}

bool needsNoToken(Route route) {
    return route == Route::Health || route == Route::Ready;
}

}  // namespace dw::server
