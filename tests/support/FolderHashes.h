#pragma once

#include <map>

#include <QByteArray>
#include <QString>

namespace dw::test {

// Every file below folder, hidden ones included, by path relative to it, with the SHA-1 of
// its bytes: two folders with equal maps hold the same files, byte for byte.
std::map<QString, QByteArray> fileHashes(const QString& folder);

}  // namespace dw::test
