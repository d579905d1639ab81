/*
 * Checks and reads deck files without letting a named pipe or device stall the helper.
 * deckFileProblem turns stat and access results into sentences for the user. readRegularFile opens
 * without blocking, confirms through fstat that the opened descriptor is a regular file, then
 * reads it whole.
 */
#include "office/DeckFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/UniqueFd.h"

namespace dw::office {
namespace {

// What a path that is not a regular file is, for the user.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    // Fallback for any other type; the caller compares against this exact string so its message
    // does not say it twice.
    return "not a regular file";
}

}  // namespace

std::optional<std::string> deckFileProblem(const std::string& path) {
    const std::string quoted = "The file \"" + path + "\"";
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        // An empty path never reaches stat and is reported as not found, like a missing file.
        switch (path.empty() ? ENOENT : errno) {
            case ELOOP:
                return quoted + " could not be opened: too many levels of symbolic links.";
            case ENAMETOOLONG:
                return quoted + " could not be opened: its name is too long.";
            case EACCES:
                return quoted + " could not be read: a folder on its path may not be entered.";
            default:
                return quoted + " could not be found.";
        }
    }
    if (!S_ISREG(info.st_mode)) {
        const std::string kind = kindOf(info.st_mode);
        // A folder reads "it is a folder, not a regular file."
        return quoted + " could not be opened: it is " +
               (kind == "not a regular file" ? kind : kind + ", not a regular file") + ".";
    }
    if (access(path.c_str(), R_OK) != 0)
        return quoted + " could not be read.";
    return std::nullopt;
}

std::optional<std::string> readRegularFile(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a pipe's writer, and fstat on the descriptor, not the
    // path, judges the very file that was opened.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[64 * 1024];
    while (true) {
        const ssize_t n = read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace dw::office
