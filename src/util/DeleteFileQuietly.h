#pragma once

#include <QString>

namespace dw {

// Removes a file, read-only or not, and never reports. Yields to the event loop first so a
// window stays responsive while a series of files is removed. Folders are never removed.
void deleteFileQuietly(const QString& path);

}  // namespace dw
