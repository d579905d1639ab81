/*
 * Reads a whole list file, or standard input, into paths decoded with the local file name
 * encoding.
 */
#include "cli/PathListFile.h"

#include <cstdio>

#include <QFile>

namespace dw::cli {

std::optional<QStringList> readPathList(const QString& file, bool nulSeparated, QString* why) {
    QFile in;
    const bool opened = file == QStringLiteral("-")
                            ? in.open(stdin, QIODevice::ReadOnly)
                            : (in.setFileName(file), in.open(QIODevice::ReadOnly));
    if (!opened) {
        *why = in.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = in.readAll();
    // A read can fail after a successful open, so the device error is checked too.
    if (in.error() != QFileDevice::NoError) {
        *why = in.errorString();
        return std::nullopt;
    }
    QStringList paths;
    // A final separator leaves an empty last entry, skipped below; "a\r\nb\n" gives "a" and "b".
    for (QByteArray entry : bytes.split(nulSeparated ? '\0' : '\n')) {
        if (!nulSeparated && entry.endsWith('\r')) {
            entry.chop(1);
        }
        if (!entry.isEmpty()) {
            paths << QFile::decodeName(entry);
        }
    }
    return paths;
}

}  // namespace dw::cli
