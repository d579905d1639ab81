#include "office/SyscallFilter.h"

#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace dw::office {
namespace {

struct FilterDeleter {
    void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterDeleter>;

// Refused outright with EPERM.
constexpr const char* kRefused[] = {
    // starting programs and processes (threads are made by clone with CLONE_THREAD, below)
    "execve",
    "execveat",
    "fork",
    "vfork",
    // other processes' memory
    "ptrace",
    "process_vm_readv",
    "process_vm_writev",
    "pidfd_getfd",
    // kernel modules
    "init_module",
    "finit_module",
    "delete_module",
    // mounting
    "mount",
    "umount2",
    "pivot_root",
    "move_mount",
    "open_tree",
    "mount_setattr",
    "fsopen",
    "fsconfig",
    "fsmount",
    "fspick",
    // truncating a file by its name, which Landlock refuses only from Linux 6.2 on
    "truncate",
};

// libseccomp's SCMP_A0 … macros are C compound literals.
scmp_arg_cmp argumentMasked(unsigned int argument, scmp_datum_t mask, scmp_datum_t value) {
    return scmp_arg_cmp{
        .arg = argument, .op = SCMP_CMP_MASKED_EQ, .datum_a = mask, .datum_b = value};
}

std::string failed(const char* what, int result) {
    return std::string(what) + " (" + std::strerror(-result) + ")";
}

}  // namespace

std::optional<std::string> refuseUnneededSystemCalls() {
    if (prctl(PR_GET_SECCOMP) < 0 && errno == EINVAL)
        return "the kernel has no seccomp filters (Linux 3.5 and later, built with them)";
    const Filter filter(seccomp_init(SCMP_ACT_ALLOW));
    if (!filter)
        return "no system-call filter could be made";
    scmp_filter_ctx ctx = filter.get();
    // Every thread of the process, also those LibreOffice started before.
    int result = seccomp_attr_set(ctx, SCMP_FLTATR_CTL_TSYNC, 1);
    for (const char* name : kRefused) {
        const int call = seccomp_syscall_resolve_name(name);
        if (result == 0 && call != __NR_SCMP_ERROR)
            result = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), call, 0);
    }
    // A new process rather than a thread. clone3 hides its flags from the filter: it says it
    // is not there, and the C library falls back to clone for its threads.
    if (result == 0) {
        result = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                  argumentMasked(0, CLONE_THREAD, 0));
    }
    if (result == 0)
        result = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // Any socket: a Unix one reaches the desktop's session bus, which starts programs on
    // request; the network is cut off besides.
    if (result == 0)
        result = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 0);
    // Typing into the terminal its standard error may be (DW_OFFICE_HELPER_ERRORS=1): the
    // shell there would run what it typed. The kernel reads the request as 32 bits.
    if (result == 0) {
        result = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1,
                                  argumentMasked(1, 0xFFFFFFFFu, TIOCSTI));
    }
    if (result != 0)
        return failed("the system-call filter could not be made", result);
    result = seccomp_load(ctx);
    if (result != 0)
        return failed("the kernel refused the system-call filter", result);
    return std::nullopt;
}

}  // namespace dw::office
