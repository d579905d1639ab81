/*
 * Keeps job records as one JSON file per id in a folder that replicas share, next to an empty
 * ".cancel" file that marks a job for cancelling. Every operation except cancelMarked() first
 * checks the id with ResultStore::isId. Records are replaced through QSaveFile, so a reader sees
 * either the old record or the new one, never a partly written file.
 */
#include "server/jobs/JobStore.h"

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include "server/store/ResultStore.h"

namespace dw::server {

bool JobStore::prepare(QString* error) {
    std::error_code ec;
    // Makes any missing parent folders too. A folder that already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(folder_).toStdString(), ec);
    if (ec) {
        *error = QStringLiteral("cannot make the jobs folder %1: %2")
                     .arg(folder_, QString::fromStdString(ec.message()));
        return false;
    }
    return true;
}

QString JobStore::recordPath(const QString& id) const {
    return folder_ + QLatin1Char('/') + id + QStringLiteral(".json");
}

QString JobStore::markPath(const QString& id) const {
    return folder_ + QLatin1Char('/') + id + QStringLiteral(".cancel");
}

bool JobStore::write(const QString& id, const QJsonObject& record) {
    QSaveFile out(recordPath(id));
    // QSaveFile writes to a temporary file, and commit() puts it in the record's place.
    return ResultStore::isId(id) && out.open(QIODevice::WriteOnly) &&
           out.write(QJsonDocument(record).toJson(QJsonDocument::Compact)) > 0 && out.commit();
}

std::optional<QJsonObject> JobStore::read(const QString& id) const {
    if (!ResultStore::isId(id)) {
        return std::nullopt;
    }
    QFile in(recordPath(id));
    if (!in.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // At most 4 MiB is read. A longer record is cut off, does not parse, and is treated as
    // missing.
    const QJsonDocument document = QJsonDocument::fromJson(in.read(4 * 1024 * 1024));
    if (!document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

void JobStore::remove(const QString& id) {
    if (ResultStore::isId(id)) {
        QFile::remove(recordPath(id));
        // The cancel mark goes along with the record, so a removed job leaves no stray mark
        // behind.
        QFile::remove(markPath(id));
    }
}

void JobStore::markCancelled(const QString& id) {
    QFile mark(markPath(id));
    // An empty file is enough; only its presence is checked.
    if (ResultStore::isId(id) && mark.open(QIODevice::WriteOnly)) {
        mark.close();
    }
}

bool JobStore::cancelMarked(const QString& id) const {
    return QFile::exists(markPath(id));
}

std::vector<QString> JobStore::expired() {
    std::vector<QString> ids;
    const qint64 now = unixNow();
    const QStringList records = QDir(folder_).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& name : records) {
        // Drops the ".json" suffix, which is 5 characters.
        const QString id = name.chopped(5);
        const std::optional<QJsonObject> record = read(id);
        // A record with no "expires" defaults to now + 1 and so is never expired. Records that are
        // unreadable or fail to parse are skipped as well.
        if (record && record->value(QStringLiteral("expires")).toInteger(now + 1) < now) {
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace dw::server
