#include "settings/SettingsStore.h"

#include <algorithm>

#include <QByteArrayView>
#include <QFile>
#include <QSettings>
#include <QtGlobal>

namespace dw {

namespace {

const QString kSection = QStringLiteral("Dapplewick");
constexpr int kMaxDamagedCopies = 100;

QString defaultFile() {
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane"),
                         QStringLiteral("Dapplewick"));
    return user.fileName();
}

// Whether Qt would find the file's text malformed: a section header without its "]", or a line
// that is neither a section header, a key with its "=", nor a comment. Asked of the bytes
// themselves, because Qt keeps a file it has parsed once in the process and reads it again only
// when its size or time changes, saying nothing then of what was wrong with it (an earlier
// reader of the same file, such as the one that found its name, has used up the report). A
// line that ends in a backslash goes on in the next, as for Qt.
bool malformed(QByteArrayView text) {
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
            const bool escape = text[end] == '\\';
            end += escape ? 2 : 1;
            if (escape && end < text.size() && text[end - 1] == '\r' && text[end] == '\n') {
                ++end;  // a backslash before "\r\n" goes on in the next line too
            }
        }
        end = std::min(end, text.size());
        QByteArrayView line = text.sliced(at, end - at).trimmed();
        at = end + 1;
        if (line.isEmpty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' ? !line.contains(']') : !line.contains('=')) {
            return true;
        }
    }
    return false;
}

bool damagedOnDisk(const QString& file) {
    QFile settings(file);
    return settings.open(QIODevice::ReadOnly) && malformed(settings.readAll());
}

// Moves a damaged file to "<name>.damaged" (or ".damaged.2" and on, when an earlier one is
// kept there already). False when it could not be moved.
bool keepDamagedFile(const QString& file) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        QString kept = file + QStringLiteral(".damaged");
        if (n > 1) {
            kept += QLatin1Char('.') + QString::number(n);
        }
        if (QFile::exists(kept)) {
            continue;
        }
        if (QFile::rename(file, kept)) {
            qWarning(
                "Dapplewick: the settings file %s could not be read; it is kept as %s and "
                "the defaults are used.",
                qUtf8Printable(file), qUtf8Printable(kept));
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace

SettingsStore::SettingsStore() : file_(defaultFile()) {}

SettingsStore::SettingsStore(QString iniFile) : file_(std::move(iniFile)) {}

std::unique_ptr<QSettings> SettingsStore::open() const {
    auto settings = std::make_unique<QSettings>(file_, QSettings::IniFormat);
    // QSettings reads lazily and says nothing of a file it cannot parse until a write fails,
    // and that write replaces the file: look at the whole file first.
    settings->allKeys();
    if (settings->status() != QSettings::FormatError && !damagedOnDisk(file_)) {
        return settings;
    }
    settings.reset();
    if (!keepDamagedFile(file_)) {
        return nullptr;
    }
    return std::make_unique<QSettings>(file_, QSettings::IniFormat);
}

QString SettingsStore::readSetting(const QString& key, const QString& defaultValue) const {
    const std::unique_ptr<QSettings> settings = open();
    if (!settings) {
        return defaultValue;
    }
    return settings->value(kSection + QLatin1Char('/') + key, defaultValue).toString();
}

bool SettingsStore::writeSetting(const QString& key, const QString& text) const {
    const std::unique_ptr<QSettings> settings = open();
    if (!settings) {
        return false;
    }
    settings->setValue(kSection + QLatin1Char('/') + key, text);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

}  // namespace dw
