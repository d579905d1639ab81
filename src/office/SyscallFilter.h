#pragma once

#include <optional>
#include <string>

namespace dw::office {

// A system-call filter (seccomp) for every thread of the process, now and later: an
// allow-list of what LibreOffice makes while it reads documents and renders slides (found by
// tracing a helper over many decks, every save mode and both render paths), with the few
// calls glibc needs on paths that trace never took (signal returns, sleeps, other forms of
// the same file calls). Everything else fails with ENOSYS, the answer of a kernel that lacks
// the call, so that libraries take their older way where they have one and the process never
// ends. Among what is left out: io_uring (a way round every other rule), new processes and
// programs (EPERM), sockets (EACCES; a pair of connected Unix stream sockets is allowed, as
// it reaches nothing), mounting, debugging and reading other processes, kernel modules,
// BPF, keyrings, truncating a file by its name (EPERM; Landlock refuses that only from
// Linux 6.2 on), changing any file's owner, mode or times (EPERM), files in memory of no
// folder (memfd_create: ENOSYS) and typing into a terminal. Signals go to the helper's own threads
// only, and no descriptor may have its signals sent to another process (F_SETOWN). Call it once
// LibreOffice has started. Nothing when the filter is in force, else why not.
std::optional<std::string> refuseUnneededSystemCalls();

}  // namespace dw::office
