/*
 * Writes one JSON line per finished file to a report opened once, for appending or on standard
 * output. open keeps the QFile inside the report, and each write builds the whole object,
 * serializes it compactly so that it holds no line break, and flushes it.
 */
#include "cli/RunReport.h"

#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "job/FileResult.h"

namespace dw::cli {

std::unique_ptr<RunReport> RunReport::open(const QString& path, QString* why) {
    auto report = std::unique_ptr<RunReport>(new RunReport);
    // Append mode keeps the lines of earlier runs in the same file.
    const bool opened = path == QStringLiteral("-")
                            ? report->file_.open(stdout, QIODevice::WriteOnly)
                            : (report->file_.setFileName(path),
                               report->file_.open(QIODevice::WriteOnly | QIODevice::Append));
    if (!opened) {
        *why = report->file_.errorString();
        return nullptr;
    }
    return report;
}

bool RunReport::write(const FileResult& result) {
    QJsonArray reports;
    QJsonArray failures;
    for (const StepFailure& failure : result.failures) {
        QJsonObject step;
        step.insert(QStringLiteral("reason"), failure.description);
        // Procedure and step are written only for a failure that has a location.
        if (!failure.location.isEmpty()) {
            step.insert(QStringLiteral("procedure"), failure.procedure());
            step.insert(QStringLiteral("step"), failure.step);
        }
        step.insert(QStringLiteral("consequence"), failure.consequence);
        failures.append(step);
        // Failures whose consequence flag is unset count as causes and are listed in reports as
        // well.
        if (!failure.consequence) {
            reports.append(failure.description);
        }
    }
    QJsonObject line;
    line.insert(QStringLiteral("path"), result.path);
    // The status is written as its word, through statusWord.
    line.insert(QStringLiteral("status"), statusWord(result.status));
    line.insert(QStringLiteral("slides"), result.slides);
    line.insert(QStringLiteral("outputs"), QJsonArray::fromStringList(result.pictures));
    line.insert(QStringLiteral("seconds"), result.seconds);
    line.insert(QStringLiteral("reports"), reports);
    line.insert(QStringLiteral("failures"), failures);
    addFontReport(line, result.fonts);
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // One write call for the whole line, then out of our buffer at once.
    return file_.write(bytes) == bytes.size() && file_.flush();
}

}  // namespace dw::cli
