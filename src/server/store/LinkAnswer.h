#pragma once

#include <QString>

#include "server/http/Answer.h"

namespace dw::server {

class LinkStore;

// GET /v1/results/ID/NAME (the library has undone the percent-encoding): the picture, or 404
// when there is no such picture or its link has expired.
Answer linkAnswer(const LinkStore& links, const QString& path);

}  // namespace dw::server
