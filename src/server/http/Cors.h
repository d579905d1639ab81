#pragma once

#include <QString>
#include <QStringList>

#include "server/http/Answer.h"

namespace dw::server {

// Cross-origin requests, only from the origins an operator allowed (--cors-origin): nothing
// is said to any other, so a browser keeps other sites' pages from the API.

// The request's Origin when it is one of allowed; empty otherwise.
QString allowedOrigin(const QString& origin, const QStringList& allowed);
// An answer to a page of origin: it may read it, and these headers of it.
void allowOrigin(Answer& answer, const QString& origin);
// OPTIONS before a request of origin's page: which methods and headers it may send.
Answer preflightAnswer(const QStringList& methods);

}  // namespace dw::server
