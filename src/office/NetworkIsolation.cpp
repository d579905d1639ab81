/*
 * Gives this process a network namespace of its own. It tries unshare directly first. When that is
 * refused, it creates a new user namespace along with the network namespace and writes id maps for
 * the caller's own user and group into /proc/self through writeText.
 */
#include "office/NetworkIsolation.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace dw::office {
namespace {

bool writeText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

}  // namespace

std::optional<std::string> cutOffNetwork() {
    if (unshare(CLONE_NEWNET) == 0)
        return std::nullopt;
    // Read before the second unshare, because inside the new user namespace the ids show as the
    // overflow ids until the maps are written.
    const std::string uid = std::to_string(geteuid());
    const std::string gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return std::string("the system gives no network namespace of its own (") +
               std::strerror(errno) + ")";
    }
    // The same ids inside as outside, so the files the helper writes stay the user's.
    writeText("/proc/self/setgroups", "deny");
    writeText("/proc/self/uid_map", uid + ' ' + uid + " 1");
    // The kernel accepts an unprivileged gid_map only after setgroups holds deny, so the order of
    // these writes matters.
    writeText("/proc/self/gid_map", gid + ' ' + gid + " 1");
    return std::nullopt;
}

}  // namespace dw::office
