#pragma once

#include <sys/types.h>

#include <QtGlobal>

namespace dw {

// The memory a process holds of its own, in bytes: its resident anonymous memory and shared
// memory (RssAnon + RssShmem), what the machine would have to swap out to make room. Files
// it maps (its libraries, fonts) do not count: the system drops those pages when it needs
// them. -1 when it cannot be read (the process has gone).
qint64 ownMemoryBytesOf(pid_t pid);

// Whether the process is stopped (SIGSTOP, a debugger) rather than running or waiting.
bool processStopped(pid_t pid);

// The machine's physical memory, in bytes.
qint64 physicalMemoryBytes();

}  // namespace dw
