#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dw::office {

// Landlock: file access limited to a few folders, enforced by the kernel (Linux 5.13 and
// later, when Landlock is among the security modules it runs).

// What a rule grants beneath its path: reading (files and folder listings), or everything
// but executing. A rule on a file grants only what applies to files.
enum class PathAccess { Read, ReadWrite };

struct PathRule {
    std::string path;
    PathAccess access = PathAccess::Read;
};

// The Landlock ABI version the kernel offers; 0 with why it offers none.
int landlockAbi(std::string* why = nullptr);

// Restricts the calling thread, and the threads and processes it starts from then on, to the
// rules: every other path can be neither read, written, made, removed nor executed. Paths that
// do not exist are skipped. Threads that are already running are not restricted (the kernel
// restricts only the thread that asks), so call it while the process has one thread. The
// process must have no new privileges (PR_SET_NO_NEW_PRIVS) first. Where the kernel offers
// Landlock ABI 6 (Linux 6.12), signals to processes outside the restriction and connections to
// abstract Unix sockets made outside it are refused too. Nothing when the restriction is in
// force, else why not.
std::optional<std::string> restrictPaths(const std::vector<PathRule>& rules);

}  // namespace dw::office
