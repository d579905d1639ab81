/*
 * Reads request headers and query arguments from a libmicrohttpd connection, giving empty values
 * for absent ones, and gathers what the headers say about an upload body into UploadHeaders.
 */
#include "server/http/RequestHeaders.h"

#include <microhttpd.h>

#include "server/upload/MultipartParser.h"

namespace dw::server {

QByteArray requestHeader(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    // A header that is present but empty and a header that is absent both give an empty array.
    return value == nullptr ? QByteArray() : QByteArray(value);
}

QString queryArgument(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

UploadHeaders uploadHeadersOf(MHD_Connection* connection) {
    UploadHeaders headers;
    headers.boundary =
        MultipartParser::boundaryOf(requestHeader(connection, "Content-Type").toStdString());
    bool known = false;
    // A missing or non-numeric Content-Length leaves headers.length at its default.
    const qint64 length = requestHeader(connection, "Content-Length").toLongLong(&known);
    if (known) {
        headers.length = length;
    }
    // Expect must be exactly 100-continue, in any case. Transfer-Encoding only has to contain
    // "chunked", so "gzip, chunked" counts.
    headers.expectsContinue = requestHeader(connection, "Expect").toLower() == "100-continue";
    headers.chunked = requestHeader(connection, "Transfer-Encoding").toLower().contains("chunked");
    // This is a plain substring test: "application/json" anywhere in Accept counts, whatever its
    // q-value.
    headers.wantsJson = requestHeader(connection, "Accept").contains("application/json");
    return headers;
}

}  // namespace dw::server
