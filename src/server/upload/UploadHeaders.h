#pragma once

#include <optional>
#include <string>

#include <QtGlobal>

namespace dw::server {

// What a conversion request's headers say about its body.
struct UploadHeaders {
    std::optional<std::string> boundary;  // of multipart/form-data; nothing for another type
    std::optional<qint64> length;         // Content-Length, when given and a number
    bool expectsContinue = false;         // Expect: 100-continue
    bool chunked = false;                 // Transfer-Encoding: chunked
    bool wantsJson = false;               // Accept names application/json
};

// An answer sent before the body is read closes the connection, and a client that sends its
// body without waiting for "100 Continue" may then see a reset instead of the answer. So a
// refusal goes at once only to a client that waits (Expect), and for a body past maxBytes or
// of unknown length; any other body is read, dropped, and then answered (which also keeps the
// connection).
bool refuseBeforeBody(const UploadHeaders& headers, qint64 maxBytes);

}  // namespace dw::server
