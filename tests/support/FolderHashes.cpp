/*
 * Walks folder and all its subfolders, keying each file's SHA-1 by its path relative to folder,
 * such as sub/q.jpg; folders themselves and empty subfolders leave no entry.
 */
#include "support/FolderHashes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace dw::test {

std::map<QString, QByteArray> fileHashes(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray bytes;
        // A file that cannot be opened is hashed as empty bytes, the same as an empty file.
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
        files[QDir(folder).relativeFilePath(path)] =
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    }
    return files;
}

}  // namespace dw::test
