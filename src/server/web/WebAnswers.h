#pragma once

#include "server/http/Answer.h"

namespace dw::server {

// GET /: the page (HTML, its script and style within it, nothing fetched from elsewhere).
Answer pageAnswer();
// GET /openapi.json: the API's OpenAPI 3.1 description.
Answer openApiAnswer();

}  // namespace dw::server
