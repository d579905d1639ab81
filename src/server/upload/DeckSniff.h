#pragma once

#include <QString>

namespace dw::server {

// Whether the file at path starts the way a presentation LibreOffice reads can: a ZIP package
// (.pptx, .odp, .key ...), an OLE2 compound file (.ppt, an encrypted .pptx) or XML (.fodp).
// A picture, a PDF or a text is told "not a presentation" without a helper's time. With the
// synthetic backend (tests), its own text decks pass too.
bool mayBePresentation(const QString& path, bool syntheticBackend);

}  // namespace dw::server
