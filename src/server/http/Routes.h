#pragma once

#include <QString>

namespace dw::server {

// What a request's path asks for.
enum class Route { Convert, Result, Health, Ready, Metrics, Version, Other };

// The route of a path (as the library gives it, percent-encoding undone).
Route routeOf(const QString& path);

// The route's word in the metrics ("convert", "results", "health" ...).
QString routeName(Route route);

// Probes answer without the bearer token.
bool needsNoToken(Route route);

}  // namespace dw::server
