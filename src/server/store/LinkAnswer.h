#pragma once

#include <QString>

#include "server/http/Answer.h"

namespace dw::server {

class ResultStore;

// GET /v1/results/ID/NAME?expires=T&signature=S (the library has undone the
// percent-encoding): the picture, or 404 when there is no such picture, its link is not one
// the service signed, or it has expired.
Answer linkAnswer(const ResultStore& store, const QString& path, const QString& expires,
                  const QString& signature);

}  // namespace dw::server
