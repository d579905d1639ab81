#pragma once

#include <QByteArray>
#include <QString>

#include "report/FailureKind.h"

namespace dw::server {

// An answer that says no: its HTTP status, a stable code for programs and a message for
// people. Sent as {"error": {"code": ..., "message": ...}}.
struct HttpError {
    int status = 500;
    QString code;
    QString message;
    int retryAfterSeconds = 0;  // with 503: when to try again

    QByteArray json() const;
};

// The status a presentation's failure earns by its kind: 415 not a presentation, 422 a deck
// that cannot be converted, 503 no helper, 504 too slow, 500 a fault of the service's own.
int statusOfKind(FailureKind kind);

// The stable code clients get for it: "password_protected", "not_a_presentation" ...;
// "conversion_failed" for any other failure.
QString codeOfKind(FailureKind kind);

}  // namespace dw::server
