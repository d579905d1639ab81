#pragma once

#include <cstddef>

#include <QString>

namespace dw {

// Writes bytes to path whole or not at all: into a hidden temporary file in the same folder,
// then renamed over path. On failure (missing folder, no permission, disk full) the
// temporary file is removed and any earlier file at path is untouched. No fsync: a converter's
// outputs can be made again, and syncing every slide would cost more than encoding it.
bool writeFileAtomically(const QString& path, const char* data, std::size_t size);

}  // namespace dw
