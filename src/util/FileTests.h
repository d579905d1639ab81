#pragma once

#include <QString>

namespace dw {

// True when the path's modification time can be read (file or folder).
bool pathExists(const QString& path);

// True when the path names something that can be opened as a file; folders are false.
bool isExistingFile(const QString& path);

// True when the path names a folder (a link to a folder counts).
bool isFolder(const QString& path);

}  // namespace dw
