#pragma once

#include <QByteArray>
#include <QString>

#include "server/upload/UploadHeaders.h"

struct MHD_Connection;

namespace dw::server {

// A header of the request on connection; empty when it has none.
QByteArray requestHeader(MHD_Connection* connection, const char* name);

// An argument of the request's query (?name=value); empty when it has none.
QString queryArgument(MHD_Connection* connection, const char* name);

// What a conversion request's headers say about its body.
UploadHeaders uploadHeadersOf(MHD_Connection* connection);

}  // namespace dw::server
