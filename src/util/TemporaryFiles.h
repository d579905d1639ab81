#pragma once

#include <sys/types.h>

#include <QByteArray>

namespace dw {

// The temporary files of the writes in progress, for the whole process: what a program that
// is interrupted removes before it ends. Safe to use from any thread.

// Creates a new file for writing from pattern (a path ending in "XXXXXX", filled in place
// with random letters and digits) with the permissions mode less the umask, as a plain new
// file gets them, and records it in the same step, so that no interruption can find it made
// but not recorded. Returns its descriptor (close-on-exec), or -1 with errno set.
int createTemporaryFile(QByteArray& pattern, mode_t mode = 0666);

// The file has been renamed into place or removed: nothing is left to clean up.
void forgetTemporaryFile(const QByteArray& path);

// Removes every recorded file. For a program that is ending: from then on no temporary file
// can be made, and a thread that tries waits for good.
void removeTemporaryFiles();

}  // namespace dw
