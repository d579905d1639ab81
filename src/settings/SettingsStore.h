#pragma once

#include <memory>

#include <QString>

class QSettings;

namespace dw {

// The user's preferences: named texts in the section "Dapplewick" of an INI file. Nothing is
// cached; every read and write goes to the file, so two running copies share their values.
// A file that cannot be read as settings (random bytes, a half-written copy) is kept beside
// as "<name>.damaged" and the store starts again from the defaults.
class SettingsStore {
  public:
    // The store in the user's configuration folder (organisation "Morvane").
    SettingsStore();
    // A store in a file of the caller's choosing (tests use a temporary folder).
    explicit SettingsStore(QString iniFile);

    // The stored text, or defaultValue when the key is absent.
    QString readSetting(const QString& key, const QString& defaultValue = {}) const;

    // Stores text under key. False when the store could not be written.
    bool writeSetting(const QString& key, const QString& text) const;

    const QString& fileName() const { return file_; }

  private:
    // The file, after moving a damaged one aside; null when a damaged one cannot be moved.
    std::unique_ptr<QSettings> open() const;

    QString file_;
};

}  // namespace dw
