#pragma once

#include <QString>

#include "util/UniqueFd.h"

namespace dw::server {

// A listening TCP socket on ADDRESS:PORT: a numeric IPv4 address ("127.0.0.1:8080",
// "0.0.0.0:80") or a bracketed IPv6 one ("[::1]:8080"); never a host name to look up. Port 0
// takes any free port.
struct ListenSocket {
    UniqueFd fd;
    QString address;  // as it is bound, with the port chosen ("127.0.0.1:41234")
    QString error;    // why there is none

    static ListenSocket open(const QString& listen, int backlog);
};

}  // namespace dw::server
