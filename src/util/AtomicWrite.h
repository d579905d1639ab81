#pragma once

#include <cstddef>

#include <QString>

namespace dw {

// How a write ended: error is 0 on success, else the system's error number. recurs tells a
// cause that will fail every later write into the same folder as well (the folder is gone or
// may not be written, the disk is full, the name is too long) from one that concerns this
// file alone (an existing read-only file, a folder by that name, a looping link).
struct WriteResult {
    int error = 0;
    bool recurs = false;
    // The name is a symbolic link, which is never written through (error is ELOOP).
    bool link = false;
    explicit operator bool() const { return error == 0; }
};

// Writes bytes to path whole or not at all: into a hidden temporary file in the same folder
// (recorded in TemporaryFiles.h while it exists), then renamed over path. On failure the
// temporary file is removed and any earlier file at path is untouched.
//
// An existing file at path is respected: a read-only one is not replaced (EACCES), and the
// new file takes over its permissions. A symbolic link at path is never written through (a
// link planted at a picture's name must not get a file elsewhere overwritten) nor replaced:
// the write fails (link). No fsync: a converter's outputs can be made again, and syncing every
// slide would cost more than encoding it.
WriteResult writeFileAtomically(const QString& path, const char* data, std::size_t size);

}  // namespace dw
