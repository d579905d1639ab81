#pragma once

#include <optional>
#include <string>

namespace dw::office {

// A system-call filter (seccomp) for every thread of the process, now and later, for calls a
// slide renderer never makes: starting programs (execve, new processes of any kind, typing
// into a terminal), debugging or reading other processes (ptrace and its kin), making sockets
// (the helper's only socket is the channel it was given), loading kernel modules, mounting,
// and truncating a file by its name. A refused call fails with an error (EPERM; EACCES for a
// socket); it never ends the process. Call it once LibreOffice has started. Nothing when the
// filter is in force, else why not.
std::optional<std::string> refuseUnneededSystemCalls();

}  // namespace dw::office
