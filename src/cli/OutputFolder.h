#pragma once

#include <QString>

namespace dw::cli {

// Makes the output folder, and the folders above it, where they are missing (as "mkdir -p"
// does). Empty when the folder is there afterwards; else why not, to follow its path:
// "is a file, not a folder", "could not be made (Permission denied)".
QString makeOutputFolder(const QString& folder);

}  // namespace dw::cli
