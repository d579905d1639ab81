/*
 * Keeps a request's pictures on disk under folder_, one folder per id from randomHex(16), with a
 * JSON manifest of each picture's shown name, stored file name and size, plus an expiry in Unix
 * seconds. keep moves the files in and writes the manifest last, so a folder without one is still
 * being filled or was left unfinished. results and find read the manifest back and refuse anything
 * expired; find first checks the link's expiry and signature through signer_. sweep walks folder_
 * at most once per kSweepEvery, deletes expired or long-abandoned folders, and stores the
 * remaining count under mutex_ for held.
 */
#include "server/store/ResultStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include "server/log/RequestId.h"

namespace dw::server {

namespace {

// A sweep called sooner than this after the previous one returns at once.
constexpr std::chrono::seconds kSweepEvery{5};
// A folder without a manifest this old was left by a replica that died while filling it.
constexpr qint64 kAbandonedSeconds = 600;
const QString kManifest = QStringLiteral("manifest.json");

// Goes through QFile::encodeName so std::filesystem sees the same bytes as the POSIX calls made
// with encodeName elsewhere in this file.
std::filesystem::path fsPath(const QString& path) {
    return {QFile::encodeName(path).toStdString()};
}

// Moves from into to: a rename, or a copy where they are on different file systems.
bool moveFile(const QString& from, const QString& to) {
    // Any rename failure, not only a cross-device one, falls back to copy_file; its error_code
    // form reports failure through ec instead of throwing.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return true;
    }
    std::error_code ec;
    std::filesystem::copy_file(fsPath(from), fsPath(to), ec);
    return !ec;
}

// Gives an empty object when the manifest is missing, unreadable or not a JSON object, and callers
// read empty as no results. At most 1 MiB is read, so a longer file parses as truncated JSON and
// also gives empty.
QJsonObject manifestOf(const QString& folder) {
    QFile in(folder + QLatin1Char('/') + kManifest);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(in.read(1024 * 1024)).object();
}

// QSaveFile writes a temporary file and renames it on commit, so a reader sees either no manifest
// or a whole one; a write of zero bytes counts as failure.
bool writeManifest(const QString& folder, const QJsonObject& manifest) {
    QSaveFile out(folder + QLatin1Char('/') + kManifest);
    return out.open(QIODevice::WriteOnly) &&
           out.write(QJsonDocument(manifest).toJson(QJsonDocument::Compact)) > 0 && out.commit();
}

}  // namespace

qint64 unixNow() {
    return QDateTime::currentSecsSinceEpoch();
}

// Accepts lower-case hex only, so "ABC..." fails; any name that passes has no '/' or '.', which
// keeps folderOf's result a direct child of folder_.
bool ResultStore::isId(const QString& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

QString ResultStore::folderOf(const QString& id) const {
    return folder_ + QLatin1Char('/') + id;
}

// The isDir check rejects a non-directory at folder_ even in a case where create_directories left
// ec clear.
bool ResultStore::prepare(QString* error) {
    std::error_code ec;
    std::filesystem::create_directories(fsPath(folder_), ec);
    if (ec || !QFileInfo(folder_).isDir()) {
        *error = QStringLiteral("cannot make the results folder %1: %2")
                     .arg(folder_, QString::fromStdString(ec.message()));
        return false;
    }
    return true;
}

// Each stored name is the picture's 1-based position plus its source suffix, so the second of
// ["a.png", "b.jpg"] becomes "2.jpg". Every failure after mkdir removes the whole id folder, so no
// partial result is left behind.
std::optional<KeptResults> ResultStore::keep(const std::vector<KeptPicture>& pictures,
                                             std::chrono::seconds lifetime, QString* error) {
    KeptResults kept;
    kept.id = randomHex(16);
    kept.expires = unixNow() + lifetime.count();
    const QString folder = folderOf(kept.id);
    // mkdir fails on an existing path, so an id folder is never reused.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        *error = QStringLiteral("no folder for the pictures");
        return std::nullopt;
    }
    QJsonArray listed;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const QString file =
            QStringLiteral("%1.%2").arg(i + 1).arg(QFileInfo(pictures[i].path).suffix());
        if (!moveFile(pictures[i].path, folder + QLatin1Char('/') + file)) {
            remove(kept.id);
            *error = QStringLiteral("a picture could not be stored");
            return std::nullopt;
        }
        // The size comes from the moved file on disk, not from the caller's bytes field.
        const qint64 bytes = QFileInfo(folder + QLatin1Char('/') + file).size();
        kept.pictures.push_back({pictures[i].name, folder + QLatin1Char('/') + file, bytes});
        listed.append(QJsonObject{{QStringLiteral("name"), pictures[i].name},
                                  {QStringLiteral("file"), file},
                                  {QStringLiteral("bytes"), bytes}});
    }
    if (!writeManifest(folder, {{QStringLiteral("expires"), kept.expires},
                                {QStringLiteral("pictures"), listed}})) {
        remove(kept.id);
        *error = QStringLiteral("the pictures' list could not be stored");
        return std::nullopt;
    }
    return kept;
}

// The name is percent-encoded in the path, but the signature covers the raw "id/name" with
// expires, the same text find verifies.
QString ResultStore::link(const QString& id, const QString& name, qint64 expires) const {
    return QStringLiteral("/v1/results/%1/%2?expires=%3&signature=%4")
        .arg(id, QString::fromLatin1(QUrl::toPercentEncoding(name)))
        .arg(expires)
        .arg(signer_.sign(id + QLatin1Char('/') + name, expires));
}

// A missing "expires" reads as 0 and so counts as expired, as does an empty or unreadable
// manifest.
std::optional<KeptResults> ResultStore::results(const QString& id) const {
    if (!isId(id)) {
        return std::nullopt;
    }
    const QString folder = folderOf(id);
    const QJsonObject manifest = manifestOf(folder);
    KeptResults kept;
    kept.id = id;
    kept.expires = manifest.value(QStringLiteral("expires")).toInteger();
    if (manifest.isEmpty() || kept.expires < unixNow()) {
        return std::nullopt;
    }
    for (const QJsonValue& entry : manifest.value(QStringLiteral("pictures")).toArray()) {
        const QJsonObject picture = entry.toObject();
        const QString file = picture.value(QStringLiteral("file")).toString();
        // One bad entry rejects the whole result, so every path built below is a file directly
        // inside the id's folder.
        if (file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.'))) {
            return std::nullopt;  // not a name of the store's
        }
        kept.pictures.push_back({picture.value(QStringLiteral("name")).toString(),
                                 folder + QLatin1Char('/') + file,
                                 picture.value(QStringLiteral("bytes")).toInteger()});
    }
    return kept;
}

// Checks the id form, the link's expiry and the signature before touching the disk; results then
// checks the manifest's own expiry too. When a name is listed twice, the first entry wins.
std::optional<QString> ResultStore::find(const QString& id, const QString& name, qint64 expires,
                                         const QString& signature) const {
    if (!isId(id) || expires < unixNow() ||
        !signer_.verifies(id + QLatin1Char('/') + name, expires, signature)) {
        return std::nullopt;
    }
    const std::optional<KeptResults> kept = results(id);
    if (!kept) {
        return std::nullopt;
    }
    for (const KeptPicture& picture : kept->pictures) {
        if (picture.name == name) {
            return picture.path;
        }
    }
    return std::nullopt;
}

// Any error, including the folder already being gone, is ignored.
void ResultStore::remove(const QString& id) {
    if (!isId(id)) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(fsPath(folderOf(id)), ignored);
}

// Only the check and update of nextSweep_ run under the lock, so of several concurrent callers one
// sweeps per interval; the scan itself runs unlocked.
void ResultStore::sweep(std::chrono::steady_clock::time_point now) {
    {
        const std::lock_guard lock(mutex_);
        if (now < nextSweep_) {
            return;
        }
        nextSweep_ = now + kSweepEvery;
    }
    int held = 0;
    const qint64 nowUnix = unixNow();
    const QDir folder(folder_);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!isId(entry.fileName())) {
            continue;
        }
        const QJsonObject manifest = manifestOf(entry.filePath());
        // Without a manifest the modification time decides: changed at T and swept at T+601 gives
        // T+600 < T+601, so the folder is removed.
        const bool expired =
            manifest.isEmpty()
                ? entry.lastModified().toSecsSinceEpoch() + kAbandonedSeconds < nowUnix
                : manifest.value(QStringLiteral("expires")).toInteger() < nowUnix;
        if (expired) {
            remove(entry.fileName());  // another replica may remove it at the same time
        } else {
            ++held;
        }
    }
    // held_ is the count from the latest finished sweep; entries whose names are not ids are never
    // counted.
    const std::lock_guard lock(mutex_);
    held_ = held;
}

int ResultStore::held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

}  // namespace dw::server
