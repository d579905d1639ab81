#pragma once

#include <QByteArray>
#include <QString>

namespace dw::server {

// The id a request is logged and answered with (X-Request-Id): the client's own when it sent
// a usable one (1 to 128 letters, digits and "-_.:"), else 16 random hex digits.
QString requestIdOf(const QByteArray& header);

// 2 * bytes random hex digits.
QString randomHex(int bytes);

}  // namespace dw::server
