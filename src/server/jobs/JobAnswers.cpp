/*
 * Turns job requests into HTTP answers. JobRunner supplies a job's record or cancels it, and
 * ResultStore together with ZipStream supplies a finished job's pictures as one archive. The job
 * id is taken from the path segment that follows "/v1/jobs/".
 */
#include "server/jobs/JobAnswers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "server/jobs/JobRunner.h"
#include "server/store/ResultStore.h"

namespace dw::server {

namespace {

Answer noSuchJob() {
    return Answer::error(
        {404, QStringLiteral("not_found"), QStringLiteral("No such job, or its time has passed.")});
}

Answer recordAnswer(int status, const QJsonObject& record) {
    return Answer::json(status, QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
}

// "/v1/jobs/ab12/pictures.zip" becomes "ab12/pictures.zip" after the prefix is dropped, and then
// "ab12" as the part before the first slash.
QString jobIdOf(const QString& path) {
    return path.mid(QStringLiteral("/v1/jobs/").size()).section(QLatin1Char('/'), 0, 0);
}

}  // namespace

Answer jobStartedAnswer(const QJsonObject& record) {
    // The Location header points at the record's URL, built from the record's own id.
    Answer answer = recordAnswer(202, record);
    answer.headers.emplace_back(
        "Location", jobLocation(record.value(QStringLiteral("id")).toString()).toLatin1());
    return answer;
}

Answer jobAnswer(JobRunner& jobs, const QString& method, const QString& path) {
    const QString id = jobIdOf(path);
    if (method == QStringLiteral("DELETE")) {
        // Only DELETE cancels. A job still running falls through, so its current record is
        // answered with 202.
        switch (jobs.cancel(id)) {
            case JobRunner::Cancel::NoSuchJob:
                return noSuchJob();
            case JobRunner::Cancel::Removed: {
                Answer answer;
                // A removed job is answered with no body, since it has no record any more.
                answer.status = 204;
                return answer;
            }
            case JobRunner::Cancel::Cancelling:
                break;
        }
    }
    // The record may be gone here even when a cancel just succeeded, if it was swept in between;
    // that also gives 404.
    const std::optional<QJsonObject> record = jobs.record(id);
    if (!record) {
        return noSuchJob();
    }
    return recordAnswer(method == QStringLiteral("DELETE") ? 202 : 200, *record);
}

Answer jobPicturesAnswer(const JobRunner& jobs, const ResultStore& results, const QString& path) {
    const std::optional<QString> resultsId = jobs.resultsOf(jobIdOf(path));
    // 404 both when the job has no results id yet and when the result store no longer keeps the
    // id, for example after its lifetime.
    const std::optional<KeptResults> kept = resultsId ? results.results(*resultsId) : std::nullopt;
    if (!kept) {
        return Answer::error({404, QStringLiteral("not_found"),
                              QStringLiteral("No such job, or it has no pictures (yet).")});
    }
    std::vector<ZipStream::Entry> entries;
    for (const KeptPicture& picture : kept->pictures) {
        entries.push_back({picture.name, picture.path});
    }
    QString why;
    Answer answer;
    // Every picture is read once here for its checksum. A failure becomes a 500 carrying
    // ZipStream's reason.
    answer.zip = ZipStream::make(entries, &why);
    if (!answer.zip) {
        return Answer::error({500, QStringLiteral("internal"),
                              QStringLiteral("The pictures could not be sent: %1.").arg(why)});
    }
    answer.contentType = "application/zip";
    answer.nameAttachment(QStringLiteral("pictures.zip"));
    return answer;
}

}  // namespace dw::server
