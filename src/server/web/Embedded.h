#pragma once

namespace dw::server {

// The service's own documents, built into the program: its OpenAPI 3.1 description and its
// page (web/openapi.json and web/page.html).
const char* openApiDocument();
const char* pageDocument();

}  // namespace dw::server
