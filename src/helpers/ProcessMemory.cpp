/*
 * Reads a process's status text under /proc to tell whether it is stopped and how much memory it
 * holds of its own, and asks sysconf for the machine's physical memory. Each per-process answer
 * comes from one read of at most 4096 bytes, so the wanted fields must lie in that start; any
 * failure gives false or -1.
 */
#include "helpers/ProcessMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

#include "util/UniqueFd.h"

namespace dw {
namespace {

// The number of kB on the line "<field>:   <n> kB" of a status text, or -1.
qint64 kilobytesOf(std::string_view status, std::string_view field) {
    const std::size_t at = status.find(field);
    if (at == std::string_view::npos)
        return -1;
    // The value is the first run of digits after the field name, so "\nRssAnon:   1234 kB" gives
    // 1234, and from_chars stops at the space.
    const std::size_t digits = status.find_first_of("0123456789", at + field.size());
    qint64 value = -1;
    if (digits == std::string_view::npos ||
        std::from_chars(status.data() + digits, status.data() + status.size(), value).ec !=
            std::errc()) {
        return -1;
    }
    return value;
}

// The start of /proc/<pid>/status; empty when it cannot be read.
std::string statusOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char text[4096];
    const ssize_t n = fd.valid() ? read(fd.get(), text, sizeof text) : -1;
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

bool processStopped(pid_t pid) {
    const std::string status = statusOf(pid);
    // The leading newline keeps a field whose name only ends in State from matching; at + 7 skips
    // the seven characters of "\nState:" itself.
    const std::size_t at = status.find("\nState:");
    if (at == std::string::npos)
        return false;
    const std::size_t state = status.find_first_not_of(" \t", at + 7);
    return state != std::string::npos && (status[state] == 'T' || status[state] == 't');
}

qint64 ownMemoryBytesOf(pid_t pid) {
    const std::string text = statusOf(pid);
    if (text.empty())
        return -1;
    const std::string_view status(text);
    const qint64 anonymous = kilobytesOf(status, "\nRssAnon:");
    const qint64 shared = kilobytesOf(status, "\nRssShmem:");
    if (anonymous < 0 || shared < 0)
        return -1;
    // Both fields are in kB: 1000 anonymous plus 24 shared gives 1024 kB, or 1048576 bytes.
    return (anonymous + shared) * 1024;
}

qint64 physicalMemoryBytes() {
    return qint64{sysconf(_SC_PHYS_PAGES)} * sysconf(_SC_PAGESIZE);
}

}  // namespace dw
