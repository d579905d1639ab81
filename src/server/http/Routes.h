#pragma once

#include <QString>

namespace dw::server {

// What a request's path asks for.
enum class Route {
    Convert,      // POST /v1/convert
    Jobs,         // POST /v1/jobs
    Job,          // GET, DELETE /v1/jobs/ID
    JobPictures,  // GET /v1/jobs/ID/pictures.zip
    Result,       // GET /v1/results/ID/NAME
    Page,         // GET /
    OpenApi,      // GET /openapi.json
    Health,
    Ready,
    Metrics,
    Version,
    Other
};

// A conversion's form comes with it: POST /v1/convert and /v1/jobs.
bool takesUpload(Route route);

// The route of a path (as the library gives it, percent-encoding undone).
Route routeOf(const QString& path);

// The route's word in the metrics ("convert", "results", "health" ...).
QString routeName(Route route);

// Probes, the page and the API's description answer without the bearer token.
bool needsNoToken(Route route);

}  // namespace dw::server
