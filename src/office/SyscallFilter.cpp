#include "office/SyscallFilter.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace dw::office {
namespace {

struct FilterDeleter {
    void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterDeleter>;

// Allowed whatever their arguments. Names this system's libseccomp or this architecture does
// not know are left out.
// Left out on purpose, and so "not there" (ENOSYS) like everything not named: memfd_create, as
// memory in files of no folder escapes both the helper's memory limit and its bounded scratch
// space; callers fall back to files in its temporary folder.
constexpr const char* kAllowed[] = {
    // What a helper made once its filter was in force, over the shared corpus in every save
    // mode, at other sizes, in PNG, and on both render paths (strace -f).
    "access",
    "brk",
    "clock_gettime",
    "close",
    "exit",
    "exit_group",
    "faccessat2",
    "fdatasync",
    "fsync",
    "ftruncate",
    "futex",
    "getcwd",
    "getdents64",
    "getegid",
    "geteuid",
    "getgid",
    "getpid",
    "getrandom",
    "gettid",
    "getuid",
    "lseek",
    "madvise",
    "mkdir",
    "mmap",
    "mprotect",
    "munmap",
    "newfstatat",
    "openat",
    "pipe2",
    "poll",
    "prctl",
    "pread64",
    "pwrite64",
    "read",
    "readlink",
    "recvmsg",
    "rename",
    "rseq",
    "rt_sigaction",
    "rt_sigprocmask",
    "sendfile",
    "set_robust_list",
    "statfs",
    "sysinfo",
    "uname",
    "unlink",
    "unlinkat",
    "write",
    // The same work in the other forms glibc and LibreOffice use on other paths, other
    // architectures and newer versions; Landlock still decides which files they reach.
    "open",
    "openat2",
    "creat",
    "stat",
    "fstat",
    "lstat",
    "statx",
    "fstatfs",
    "faccessat",
    "readlinkat",
    "getdents",
    "mkdirat",
    "rmdir",
    "renameat",
    "renameat2",
    "link",
    "linkat",
    "symlink",
    "symlinkat",
    "fallocate",
    "fadvise64",
    "readahead",
    "flock",
    "dup",
    "dup2",
    "dup3",
    "pipe",
    "readv",
    "writev",
    "preadv",
    "pwritev",
    "preadv2",
    "pwritev2",
    "close_range",
    "copy_file_range",
    "sync_file_range",
    "umask",
    "chdir",
    "fchdir",
    "getxattr",
    "lgetxattr",
    "fgetxattr",
    "listxattr",
    "llistxattr",
    "flistxattr",
    "mremap",
    "msync",
    "mincore",
    "mlock",
    "munlock",
    "membarrier",
    // Threads, time and signals: what glibc needs on paths the trace did not take.
    "set_tid_address",
    "sched_yield",
    "nanosleep",
    "clock_nanosleep",
    "clock_getres",
    "gettimeofday",
    "time",
    "getcpu",
    "sched_getparam",
    "sched_getscheduler",
    "sched_get_priority_max",
    "sched_get_priority_min",
    "timer_create",
    "timer_settime",
    "timer_gettime",
    "timer_getoverrun",
    "timer_delete",
    "timerfd_create",
    "timerfd_settime",
    "timerfd_gettime",
    "alarm",
    "getitimer",
    "setitimer",
    "futex_waitv",
    "futex_wake",
    "futex_wait",
    "futex_requeue",
    "rt_sigreturn",
    "restart_syscall",
    "sigaltstack",
    "rt_sigpending",
    "rt_sigtimedwait",
    "rt_sigsuspend",
    "pause",
    "arch_prctl",
    // Waiting on descriptors, and the sockets it already has (its channel, a pair of its own).
    "ppoll",
    "select",
    "pselect6",
    "epoll_create",
    "epoll_create1",
    "epoll_ctl",
    "epoll_wait",
    "epoll_pwait",
    "epoll_pwait2",
    "eventfd",
    "eventfd2",
    "inotify_init1",
    "inotify_add_watch",
    "inotify_rm_watch",
    "sendmsg",
    "sendto",
    "recvfrom",
    "shutdown",
    "getsockopt",
    "setsockopt",
    "getsockname",
    "getpeername",
    // Its own identity and use of the machine.
    "getppid",
    "getpgrp",
    "getresuid",
    "getresgid",
    "getgroups",
    "capget",
    "getrusage",
    "times",
    "wait4",
    "waitid",
};

// Refused with an error of their own, for the callers that say why they failed.
struct Refusal {
    const char* name;
    int error;
};
constexpr Refusal kRefused[] = {
    {"execve", EPERM},   {"execveat", EPERM},
    {"fork", EPERM},     {"vfork", EPERM},
    {"ptrace", EPERM},   {"process_vm_readv", EPERM},
    {"socket", EACCES},  {"process_vm_writev", EPERM},
    {"truncate", EPERM},
};

// A file's owner, mode and times: of no use to drawing slides, and any file the helper can
// name or holds a descriptor of (the user's own included) would be changed. Refused (EPERM).
constexpr const char* kMetadataCalls[] = {
    "chmod",  "fchmod",   "fchmodat", "fchmodat2", "chown",     "fchown",
    "lchown", "fchownat", "utime",    "utimes",    "utimensat", "futimesat",
};

// fcntl commands allowed: not F_SETOWN and F_SETOWN_EX (another process would get the
// descriptor's signals), nor leases and change notices (signals of their own).
constexpr int kFcntlCommands[] = {
    F_DUPFD,      F_GETFD,      F_SETFD,     F_GETFL,      F_SETFL,
    F_GETLK,      F_SETLK,      F_SETLKW,    F_GETOWN,     F_GETSIG,
    F_GETOWN_EX,  F_OFD_GETLK,  F_OFD_SETLK, F_OFD_SETLKW, F_DUPFD_CLOEXEC,
    F_SETPIPE_SZ, F_GETPIPE_SZ, F_ADD_SEALS, F_GET_SEALS,
};

// ioctl requests allowed: asking what a descriptor is and setting its flags. Nothing that
// types into a terminal (TIOCSTI, TIOCLINUX) or reaches a device.
constexpr unsigned long kIoctlRequests[] = {TCGETS,  TIOCGWINSZ, FIONREAD,
                                            FIONBIO, FIOCLEX,    FIONCLEX};

// libseccomp's SCMP_A0 … macros are C compound literals.
scmp_arg_cmp argument(unsigned int index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
    return scmp_arg_cmp{.arg = index, .op = op, .datum_a = a, .datum_b = b};
}

std::string failed(const char* what, int result) {
    return std::string(what) + " (" + std::strerror(-result) + ")";
}

// Adds rules one after the other; the first failure is kept and ends the adding.
class Rules {
  public:
    explicit Rules(scmp_filter_ctx filter) : filter_(filter) {}

    void add(uint32_t action, const char* name, std::initializer_list<scmp_arg_cmp> args = {}) {
        const int call = seccomp_syscall_resolve_name(name);
        if (result_ != 0 || call == __NR_SCMP_ERROR)
            return;
        result_ = seccomp_rule_add_array(filter_, action, call, static_cast<unsigned>(args.size()),
                                         args.begin());
    }
    int result() const { return result_; }

  private:
    scmp_filter_ctx filter_;
    int result_ = 0;
};

void addRules(Rules& rules) {
    for (const char* name : kAllowed)
        rules.add(SCMP_ACT_ALLOW, name);
    for (const Refusal& refusal : kRefused)
        rules.add(SCMP_ACT_ERRNO(static_cast<uint32_t>(refusal.error)), refusal.name);
    for (const char* name : kMetadataCalls)
        rules.add(SCMP_ACT_ERRNO(EPERM), name);

    // Threads, never a new process. clone3 hides its flags from the filter: it is said not
    // to be there, and the C library falls back to clone for its threads.
    rules.add(SCMP_ACT_ALLOW, "clone",
              {argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
    rules.add(SCMP_ACT_ERRNO(EPERM), "clone", {argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});

    // A connected pair of Unix stream sockets reaches nothing; a datagram pair could send to
    // any named socket on the machine.
    rules.add(
        SCMP_ACT_ALLOW, "socketpair",
        {argument(0, SCMP_CMP_EQ, AF_UNIX), argument(1, SCMP_CMP_MASKED_EQ, 0xF, SOCK_STREAM)});
    rules.add(SCMP_ACT_ERRNO(EACCES), "socketpair", {argument(0, SCMP_CMP_NE, AF_UNIX)});
    rules.add(
        SCMP_ACT_ERRNO(EACCES), "socketpair",
        {argument(0, SCMP_CMP_EQ, AF_UNIX), argument(1, SCMP_CMP_MASKED_EQ, 0xF, SOCK_DGRAM)});
    rules.add(
        SCMP_ACT_ERRNO(EACCES), "socketpair",
        {argument(0, SCMP_CMP_EQ, AF_UNIX), argument(1, SCMP_CMP_MASKED_EQ, 0xF, SOCK_SEQPACKET)});

    // Signals to its own threads only (raise, abort, thread cancellation); no other process,
    // its parent and process group included, whatever the user's rights over them.
    const auto self = static_cast<scmp_datum_t>(getpid());
    for (const char* name : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"}) {
        rules.add(SCMP_ACT_ALLOW, name, {argument(0, SCMP_CMP_EQ, self)});
        rules.add(SCMP_ACT_ERRNO(EPERM), name, {argument(0, SCMP_CMP_NE, self)});
    }
    // Limits and processors of its own (0 is the caller).
    rules.add(SCMP_ACT_ALLOW, "prlimit64", {argument(0, SCMP_CMP_EQ, 0)});
    rules.add(SCMP_ACT_ALLOW, "sched_getaffinity", {argument(0, SCMP_CMP_EQ, 0)});
    rules.add(SCMP_ACT_ALLOW, "sched_getaffinity", {argument(0, SCMP_CMP_EQ, self)});

    for (const int command : kFcntlCommands)
        rules.add(SCMP_ACT_ALLOW, "fcntl",
                  {argument(1, SCMP_CMP_EQ, static_cast<scmp_datum_t>(command))});
    // The kernel reads the request as 32 bits.
    for (const unsigned long request : kIoctlRequests)
        rules.add(SCMP_ACT_ALLOW, "ioctl", {argument(1, SCMP_CMP_MASKED_EQ, 0xFFFFFFFFu, request)});
}

}  // namespace

std::optional<std::string> refuseUnneededSystemCalls() {
    if (prctl(PR_GET_SECCOMP) < 0 && errno == EINVAL)
        return "the kernel has no seccomp filters (Linux 3.5 and later, built with them)";
    const Filter filter(seccomp_init(SCMP_ACT_ERRNO(ENOSYS)));
    if (!filter)
        return "no system-call filter could be made";
    scmp_filter_ctx ctx = filter.get();
    // Every thread of the process, also those LibreOffice started before.
    int result = seccomp_attr_set(ctx, SCMP_FLTATR_CTL_TSYNC, 1);
    if (result == 0) {
        Rules rules(ctx);
        addRules(rules);
        result = rules.result();
    }
    if (result != 0)
        return failed("the system-call filter could not be made", result);
    result = seccomp_load(ctx);
    if (result != 0)
        return failed("the kernel refused the system-call filter", result);
    return std::nullopt;
}

}  // namespace dw::office
