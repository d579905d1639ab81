#pragma once

#include <sys/types.h>

#include <QtGlobal>

namespace dw {

// The resident memory of a process (what top shows as RES), in bytes; -1 when it cannot be
// read (the process has gone).
qint64 residentBytesOf(pid_t pid);

// The machine's physical memory, in bytes.
qint64 physicalMemoryBytes();

}  // namespace dw
