/*
 * Reads memory figures from Linux /proc and sysconf. residentBytesOf takes the second field of
 * /proc/<pid>/statm, the resident pages, and scales it by the page size.
 */
#include "conversion/presentation/ProcessMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "util/UniqueFd.h"

namespace dw {

qint64 residentBytesOf(pid_t pid) {
    // statm is the cheapest to read: "size resident shared ..." in pages.
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char text[128];
    // One short read is enough because statm is a single short line.
    const ssize_t n = fd.valid() ? read(fd.get(), text, sizeof text) : -1;
    if (n <= 0)
        return -1;
    const char* end = text + n;
    const char* at = std::find(static_cast<const char*>(text), end, ' ');
    qint64 pages = 0;
    // Returns -1 when the text has no space or no number follows it.
    if (at == end || std::from_chars(at + 1, end, pages).ec != std::errc())
        return -1;
    return pages * sysconf(_SC_PAGESIZE);
}

qint64 physicalMemoryBytes() {
    return qint64{sysconf(_SC_PHYS_PAGES)} * sysconf(_SC_PAGESIZE);
}

}  // namespace dw
