/*
 * Wraps a QTemporaryDir whose path is copied once at construction; file() joins names onto it, and
 * write() and mkdir() create what they name, parent folders included.
 */
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dw::test {

// dir_ is declared before path_, so the directory exists before its path is copied.
TempFolder::TempFolder() : path_(dir_.path()) {}

QString TempFolder::file(const QString& name) const {
    return path_ + QLatin1Char('/') + name;
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An existing file is truncated; if opening fails nothing is written, yet the path is still
    // returned.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
    }
    return path;
}

QString TempFolder::mkdir(const QString& name) const {
    const QString path = file(name);
    QDir().mkpath(path);
    return path;
}

}  // namespace dw::test
