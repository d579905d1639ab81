#include "settings/SettingsStore.h"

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
    if (settings->status() != QSettings::FormatError) {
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
