/*
 * Picks, from the headers alone, the requests that are refused before their body is read.
 */
#include "server/upload/UploadHeaders.h"

namespace dw::server {

bool refuseBeforeBody(const UploadHeaders& headers, qint64 maxBytes) {
    const bool known = headers.length.has_value();
    // A zero length is never too large, even when maxBytes is zero.
    const bool tooLarge = known && *headers.length > 0 && *headers.length > maxBytes;
    return tooLarge || headers.expectsContinue || (!known && headers.chunked);
}

}  // namespace dw::server
