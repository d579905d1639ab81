#pragma once

#include <QString>

namespace dw::server {

// A folder only this process's user may enter (0700), made under parent with a name of its
// own choosing (mkdtemp), and removed with everything in it when this object goes. A symbolic
// link inside is removed, never followed.
class PrivateFolder {
  public:
    // An invalid folder, with the reason, when it cannot be made.
    PrivateFolder(const QString& parent, const QString& stem, QString* error);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool valid() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }
    // Empties it now (its path stays reserved until the object goes).
    void clear();

  private:
    QString path_;
};

}  // namespace dw::server
