#include "cli/RunReport.h"

#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dw::cli {

namespace {

QString statusName(FileRecord::Status status) {
    switch (status) {
        case FileRecord::Status::Converted:
            return QStringLiteral("converted");
        case FileRecord::Status::Skipped:
            return QStringLiteral("skipped");
        case FileRecord::Status::Failed:
            break;
    }
    return QStringLiteral("failed");
}

}  // namespace

std::unique_ptr<RunReport> RunReport::open(const QString& path, QString* why) {
    auto report = std::unique_ptr<RunReport>(new RunReport);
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

bool RunReport::write(const FileRecord& record) {
    QJsonObject line;
    line.insert(QStringLiteral("path"), record.path);
    line.insert(QStringLiteral("status"), statusName(record.status));
    line.insert(QStringLiteral("slides"), record.slides);
    line.insert(QStringLiteral("outputs"), QJsonArray::fromStringList(record.outputs));
    line.insert(QStringLiteral("seconds"), record.seconds);
    line.insert(QStringLiteral("reports"), QJsonArray::fromStringList(record.reports));
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // One write call for the whole line, then out of our buffer at once.
    return file_.write(bytes) == bytes.size() && file_.flush();
}

}  // namespace dw::cli
