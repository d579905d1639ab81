#pragma once

#include <QByteArray>

#include "server/upload/UploadHeaders.h"

struct MHD_Connection;

namespace dw::server {

// A header of the request on connection; empty when it has none.
QByteArray requestHeader(MHD_Connection* connection, const char* name);

// What a conversion request's headers say about its body.
UploadHeaders uploadHeadersOf(MHD_Connection* connection);

}  // namespace dw::server
