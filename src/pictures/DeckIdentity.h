#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace dw {

// What a presentation's pictures say of the file they were made from: its size and a digest
// of its bytes, so that a later run can tell the same deck from another one that took its
// name (even one copied in with an older time).
struct DeckIdentity {
    qint64 bytes = -1;  // unknown
    QByteArray digest;  // hexadecimal

    bool known() const { return bytes >= 0 && !digest.isEmpty(); }
    bool operator==(const DeckIdentity&) const = default;

    // Of the file open at descriptor (read with pread, so its offset stays where it was); of
    // the file at path. Unknown when it cannot be read.
    static DeckIdentity ofDescriptor(int descriptor);
    static DeckIdentity ofFile(const QString& path);
};

}  // namespace dw
