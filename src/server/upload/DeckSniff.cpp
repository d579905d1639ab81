/*
 * Reads at most the first 64 bytes and accepts the file when they start with the ZIP or OLE2
 * signature, with the synthetic backend's marker, or with '<' once an optional three-byte prefix
 * and leading whitespace are dropped.
 */
#include "server/upload/DeckSniff.h"

#include <QByteArray>
#include <QFile>

namespace dw::server {

bool mayBePresentation(const QString& path, bool syntheticBackend) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return true;  // the helper says what is wrong with it
    }
    QByteArray head = file.read(64);
    if (head.startsWith("PK\x03\x04") || head.startsWith("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")) {
        return true;
    }
    if (syntheticBackend && head.startsWith("synthetic-deck")) {
        return true;
    }
    if (head.startsWith("\xef\xbb\xbf")) {
        head.remove(0, 3);
    }
    return head.trimmed().startsWith('<');
}

}  // namespace dw::server
