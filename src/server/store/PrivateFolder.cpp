/*
 * Owns a fresh folder made by mkdtemp under parent, named stem followed by six characters mkdtemp
 * chooses. The destructor removes it with all it holds; clear empties it but keeps the folder.
 */
#include "server/store/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QFile>

namespace dw::server {

PrivateFolder::PrivateFolder(const QString& parent, const QString& stem, QString* error) {
    QByteArray pattern = QFile::encodeName(parent + QLatin1Char('/') + stem) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        *error = QStringLiteral("cannot make a folder in %1: %2")
                     .arg(parent, QString::fromLocal8Bit(std::strerror(errno)));
        // On failure error is set and path_ stays empty.
        return;
    }
    path_ = QFile::decodeName(pattern);
}

PrivateFolder::~PrivateFolder() {
    if (valid()) {
        std::error_code ignored;
        // Removal errors are ignored; a destructor has no way to report them.
        std::filesystem::remove_all(QFile::encodeName(path_).toStdString(), ignored);
    }
}

void PrivateFolder::clear() {
    if (!valid()) {
        return;
    }
    std::error_code ignored;
    const std::filesystem::path folder(QFile::encodeName(path_).toStdString());
    // Errors are ignored here too: a folder that cannot be read yields no entries, and an entry
    // that cannot be removed is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace dw::server
