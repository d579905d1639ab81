/*
 * Answers the four probe routes from the service's parts, held by reference in parts_. warmedUp
 * records under mutex_ that the helpers' warm-up ended and, on failure, why; ready reads that
 * state together with the queue and the helper census to choose between a 503 and a 200. metrics
 * gathers the gauges from the scheduler, store, queue, uploads and census at the moment of the
 * request and hands them to Metrics::text. version searches for LibreOffice and reads the latest
 * helper's jail walls on each call.
 */
#include "server/probes/Probes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "helpers/HelperCensus.h"
#include "helpers/JailWalls.h"
#include "helpers/LibreOfficeLocation.h"
#include "helpers/LibreOfficeVersion.h"
#include "render/RenderScheduler.h"
#include "server/Responder.h"
#include "server/conversion/ConversionQueue.h"
#include "server/probes/Metrics.h"
#include "server/store/ResultStore.h"
#include "server/upload/UploadPool.h"

namespace dw::server {

namespace {

QByteArray compactJson(const QJsonObject& object) {
    // The newline makes every JSON body end with a line break.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace

void Probes::warmedUp(const std::optional<Failure>& failure) {
    const std::lock_guard lock(mutex_);
    // warmed_ is set on failure too, so ready moves from "starting" to "unavailable" rather than
    // staying at "starting".
    warmed_ = true;
    if (failure) {
        unavailable_ = failure->description();
        logLine(QStringLiteral("no helper can be started: ") + failure->description());
    } else {
        logLine(QStringLiteral("helpers: ") + jailWallsLine(parts_.census.facts()));
    }
}

Answer Probes::answer(Route route) const {
    switch (route) {
        case Route::Health:
            return health();
        case Route::Ready:
            return ready();
        case Route::Metrics:
            return metrics();
        case Route::Version:
            return version();
        // Every route that is no probe falls through to the 404 below.
        default:
            break;
    }
    return Answer::error(
        {404, QStringLiteral("not_found"), QStringLiteral("There is nothing here.")});
}

Answer Probes::health() {
    return Answer::json(200, compactJson({{QStringLiteral("status"), QStringLiteral("ok")}}));
}

Answer Probes::ready() const {
    // Draining is checked first, without the lock, and wins over every other reason for a 503.
    if (parts_.queue.draining()) {
        return Answer::error({503, QStringLiteral("shutting_down"),
                              QStringLiteral("The service is shutting down.")});
    }
    const std::lock_guard lock(mutex_);
    if (!warmed_) {
        return Answer::error(
            {503, QStringLiteral("starting"), QStringLiteral("The helpers are being started.")});
    }
    if (unavailable_) {
        return Answer::error({503, QStringLiteral("unavailable"), *unavailable_});
    }
    const HelperCensus::Count helpers = parts_.census.count();
    // Zero helpers running counts as ready. With 3 running and 3 stalled the answer is 503; with 3
    // running and 2 stalled one still works, so it is 200.
    if (helpers.running > 0 && helpers.stalled >= helpers.running) {
        return Answer::error({503, QStringLiteral("helpers_stalled"),
                              QStringLiteral("Every helper running is stopped; they are being "
                                             "replaced.")});
    }
    return Answer::json(200, compactJson({{QStringLiteral("status"), QStringLiteral("ready")},
                                          {QStringLiteral("helpers"), parts_.helpers},
                                          {QStringLiteral("running"), helpers.running},
                                          {QStringLiteral("stalled"), helpers.stalled}}));
}

Answer Probes::metrics() const {
    Metrics::Gauges gauges;
    gauges.helpers = parts_.helpers;
    gauges.helpersBusy = parts_.scheduler.busyHelpers();
    gauges.linksHeld = parts_.store.held();
    gauges.inProgress = parts_.queue.held();
    gauges.queued = parts_.queue.waiting();
    gauges.uploading = parts_.uploads.uploading();
    const HelperCensus::Count helpers = parts_.census.count();
    gauges.helpersRunning = helpers.running;
    gauges.helpersStalled = helpers.stalled;
    Answer answer;
    // The content type carries version=0.0.4, the Prometheus text format the body is written in.
    answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
    answer.body = parts_.metrics.text(gauges);
    return answer;
}

Answer Probes::version() const {
    // No LibreOffice found leaves programFolder empty, and "libreoffice" is then an empty string
    // rather than absent.
    const LibreOfficeLocation found = findLibreOffice(LibreOfficeSearch::fromEnvironment());
    const QString libreOffice =
        found.programFolder.isEmpty() ? QString() : libreOfficeVersion(found.programFolder);
    // The walls of the latest helper's jail: "up", or why not.
    QJsonObject walls;
    for (const JailWall& wall : jailWalls(parts_.census.facts()))
        walls.insert(wall.name, wall.up ? QStringLiteral("up") : wall.state);
    return Answer::json(200, compactJson({{QStringLiteral("version"), QStringLiteral(DW_VERSION)},
                                          {QStringLiteral("libreoffice"), libreOffice},
                                          {QStringLiteral("jail"), walls}}));
}

}  // namespace dw::server
