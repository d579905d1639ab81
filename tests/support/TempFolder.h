#pragma once

#include <string>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

namespace dw::test {

// A temporary folder removed with everything in it when the test ends.
class TempFolder {
  public:
    TempFolder();
    const QString& path() const { return path_; }
    // path + "/" + name
    QString file(const QString& name) const;
    // Creates a file (and its folders) holding bytes; returns its path.
    QString write(const QString& name, const QByteArray& bytes = {}) const;
    // Creates a folder (and its parents); returns its path.
    QString mkdir(const QString& name) const;

  private:
    QTemporaryDir dir_;
    QString path_;
};

// A path as the helpers' plain C++ takes it: in the file system's encoding.
inline std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace dw::test
