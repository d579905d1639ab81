#include "settings/SettingsStore.h"

#include <QSettings>

namespace dw {

namespace {

const QString kSection = QStringLiteral("Dapplewick");

QString defaultFile() {
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane"),
                         QStringLiteral("Dapplewick"));
    return user.fileName();
}

}  // namespace

SettingsStore::SettingsStore() : file_(defaultFile()) {}

SettingsStore::SettingsStore(QString iniFile) : file_(std::move(iniFile)) {}

QString SettingsStore::readSetting(const QString& key, const QString& defaultValue) const {
    const QSettings settings(file_, QSettings::IniFormat);
    return settings.value(kSection + QLatin1Char('/') + key, defaultValue).toString();
}

bool SettingsStore::writeSetting(const QString& key, const QString& text) const {
    QSettings settings(file_, QSettings::IniFormat);
    settings.setValue(kSection + QLatin1Char('/') + key, text);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace dw
