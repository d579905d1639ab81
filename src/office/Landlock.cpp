/*
 * Limits the calling thread's file access with Landlock, using the raw system calls directly.
 * landlockAbi asks the kernel which ABI it offers, and 0 means there is none. restrictPaths then
 * builds a rule set that handles every right that ABI knows. It adds one rule beneath each rule
 * path that exists and finally restricts the thread itself, so any step that fails leaves the
 * thread as free as it was.
 */
#include "office/Landlock.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "util/UniqueFd.h"

// Rights of later ABIs than the system's headers may know.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif

namespace dw::office {
namespace {

using Rights = std::uint64_t;

// The rule set's attributes as Linux 6.12 has them (the system's headers may be older); a
// kernel of an older ABI is handed only the part it knows.
struct RulesetAttributes {
    // Only this field reaches a kernel below ABI 6; from ABI 6 the whole struct is passed, with
    // handledAccessNet left 0 so that network access stays unrestricted.
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;  // ABI 4
    std::uint64_t scoped = 0;            // ABI 6
};
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0;
constexpr std::uint64_t kScopeSignal = 1ULL << 1;

constexpr Rights kRead = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
// The rights that make sense on a file rather than a folder.
constexpr Rights kFileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                               LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_TRUNCATE |
                               LANDLOCK_ACCESS_FS_IOCTL_DEV;

// Every right the kernel's ABI knows: all of them are refused unless a rule grants them.
Rights handledRights(int abi) {
    // The rights of ABI 1; later ABIs add theirs below, e.g. ABI 3 adds REFER and TRUNCATE but not
    // IOCTL_DEV.
    Rights rights =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR |
        LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
        LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
        LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (abi >= 5)
        rights |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    return rights;
}

std::string systemError(const char* what, int error) {
    return std::string(what) + " (" + std::strerror(error) + ")";
}

}  // namespace

int landlockAbi(std::string* why) {
    // With null attributes and the version flag, the call returns the ABI number rather than a
    // rule set descriptor.
    const long abi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi > 0)
        return static_cast<int>(abi);
    if (why) {
        if (errno == ENOSYS)
            *why = "the kernel has no Landlock (it came with Linux 5.13)";
        else if (errno == EOPNOTSUPP)
            *why = "Landlock is turned off in this kernel (see its lsm= boot option)";
        else
            *why = systemError("Landlock cannot be used", errno);
    }
    return 0;
}

std::optional<std::string> restrictPaths(const std::vector<PathRule>& rules) {
    std::string why;
    const int abi = landlockAbi(&why);
    if (abi == 0)
        return why;
    const Rights handled = handledRights(abi);
    RulesetAttributes attributes;
    attributes.handledAccessFs = handled;
    // A kernel of an older ABI refuses a larger struct whose unknown fields are not zero, so it
    // gets only the part it knows.
    std::size_t size = sizeof attributes.handledAccessFs;
    if (abi >= 6) {
        attributes.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size = sizeof attributes;
    }
    // The descriptor closes when ruleset leaves scope; once restrict_self has succeeded, the
    // restriction outlives it.
    const UniqueFd ruleset(
        static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, size, 0)));
    if (!ruleset.valid())
        return systemError("no Landlock rule set could be made", errno);

    for (const PathRule& rule : rules) {
        // O_PATH needs no read permission on the path, only that it can be reached.
        const UniqueFd path(open(rule.path.c_str(), O_PATH | O_CLOEXEC));
        struct stat info {};
        // Missing or unreadable paths are skipped silently, not reported.
        if (!path.valid() || fstat(path.get(), &info) != 0)
            continue;
        // Example: a ReadWrite rule on a regular file at ABI 5 keeps WRITE_FILE, READ_FILE,
        // TRUNCATE and IOCTL_DEV.
        Rights allowed =
            rule.access == PathAccess::Read ? kRead : handled & ~Rights{LANDLOCK_ACCESS_FS_EXECUTE};
        if (!S_ISDIR(info.st_mode))
            allowed &= kFileRights;
        landlock_path_beneath_attr beneath{};
        // The kernel refuses a rule that grants a right the rule set does not handle, and
        // kFileRights can name rights above the running ABI.
        beneath.allowed_access = allowed & handled;
        beneath.parent_fd = path.get();
        if (syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &beneath,
                    0) != 0) {
            // One refused rule abandons the whole restriction.
            return systemError(("the Landlock rule for \"" + rule.path + "\" was refused").c_str(),
                               errno);
        }
    }
    if (syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
        return systemError("the Landlock rules could not be applied", errno);
    return std::nullopt;
}

}  // namespace dw::office
