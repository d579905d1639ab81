#pragma once

#include <QString>

namespace dw {

// Windows attribute bits, kept so that the scan and drop rules read as they were meant.
enum FileAttribute : int {
    kAttrReadOnly = 1,
    kAttrHidden = 2,
    kAttrSystem = 4,
    kAttrDirectory = 16,
    kAttrArchive = 32,
    kAttrReparsePoint = 1024,
};

// The attribute word of a path on POSIX: directory 16; a name beginning with "." is hidden;
// a regular file is also archive; read-only when the user cannot write it; a dot-folder is
// also system; a folder reached through a symbolic link carries the reparse bit.
// -1 when the path cannot be examined.
int fileAttributes(const QString& path);

}  // namespace dw
