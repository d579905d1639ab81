// The helper's jail, set up in a child process the way the helpers set it up: what the child
// may still do (read the system and the folders it was given, write its profile, start
// threads) and what it may no longer do (touch the user's other files, start programs or
// processes, open sockets, debug, mount). The test runs as any user, root included: root is
// bound by Landlock and the filter too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>

#include <QFile>

#include "JailedChild.h"
#include "office/HelperJail.h"
#include "support/TempFolder.h"

namespace dw::office {
namespace {

using namespace Qt::StringLiterals;

// Opens path and hands back 0 or the errno of open; mode 0600 only counts with O_CREAT. The error
// is taken first, and the descriptor is closed on success, so the many attempts made in one child
// leave no descriptors open.
int opening(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    const int error = errorOf(fd);
    if (fd >= 0)
        close(fd);
    return error;
}

// Steps with the system-call filter left out, so a refusal in the first test can only come from
// the file rules. The rest keeps JailSteps' defaults: the jail and its file rules on; network,
// mounts and capabilities off.
JailSteps filesOnly(std::vector<std::string> readable) {
    JailSteps steps;
    steps.filter = false;
    steps.readable = std::move(readable);
    return steps;
}

// All the usual steps, but the child first installs a filter of its own under which
// landlock_create_ruleset fails with error, as on a kernel without Landlock. The jail's own
// system-call filter still follows.
JailSteps withLandlockFailing(int error) {
    JailSteps steps;
    steps.landlockError = error;
    return steps;
}

// Each test gets a fresh temporary folder with the paths below. Members are initialised in
// declaration order, so temp must stay above the paths that are made in it.
class HelperJailTest : public ::testing::Test {
  protected:
    test::TempFolder temp;
    // The helper's own profile; a folder it is given to read; and the user's other files:
    // the decks' folder and the output folder stand for them.
    std::string profile = test::nativePath(temp.mkdir(u"profile"_s));
    std::string given = test::nativePath(temp.mkdir(u"given"_s));
    // Inside given, so it can be read only through the rule for that folder.
    std::string givenFile = test::nativePath(temp.write(u"given/fonts.conf"_s, "<fontconfig/>"));
    // Two bytes long: the second test checks, after the child has ended, that its size is still 2.
    std::string deck = test::nativePath(temp.write(u"decks/talk.pptx"_s, "PK"));
    std::string outFolder = test::nativePath(temp.mkdir(u"out"_s));
};

TEST_F(HelperJailTest, ReadsWhatItNeedsWritesItsProfileAndNothingElse) {
    const std::vector<Attempt> attempts = {
        {"read a file it was given", [&] { return opening(givenFile, O_RDONLY); }, 0},
        {"list a folder it was given", [&] { return opening(given, O_RDONLY | O_DIRECTORY); }, 0},
        {"read the system's libraries", [] { return opening("/usr/lib", O_RDONLY); }, 0},
        {"read its own status", [] { return opening("/proc/self/status", O_RDONLY); }, 0},
        {"write /dev/null", [] { return opening("/dev/null", O_WRONLY); }, 0},
        {"make a file in its profile",
         [&] { return opening(profile + "/new.png", O_WRONLY | O_CREAT); }, 0},
        {"make a folder in its profile",
         [&] { return errorOf(mkdir((profile + "/d").c_str(), 0700)); }, 0},
        {"rename within its profile",
         [&] {
             // Moves new.png, made two attempts earlier, into d, made just before. The attempts
             // run in order in one child, so reordering them breaks this one.
             return errorOf(rename((profile + "/new.png").c_str(), (profile + "/d/a").c_str()));
         },
         0},
        {"read a deck it was not handed", [&] { return opening(deck, O_RDONLY); }, EACCES},
        {"write beside the deck", [&] { return opening(deck + ".jpg", O_WRONLY | O_CREAT); },
         EACCES},
        {"write into the output folder",
         [&] { return opening(outFolder + "/talk_Slide1.jpg", O_WRONLY | O_CREAT); }, EACCES},
        {"delete the deck", [&] { return errorOf(unlink(deck.c_str())); }, EACCES},
        {"write a file it may only read", [&] { return opening(givenFile, O_WRONLY); }, EACCES},
        {"make a file beside its profile",
         [&] { return opening(profile + "-sibling", O_WRONLY | O_CREAT); }, EACCES},
        {"read the system's configuration for writing",
         [] { return opening("/etc/passwd", O_RDWR); }, EACCES},
    };
    // profile is the only folder the child may write; given is added to what it may read.
    const ChildReport report = jailedChild(profile, filesOnly({given}), attempts);
    // Without Landlock every refusal below would come out 0, so the test is skipped rather than
    // failed, with the report's reason.
    if (report.fact("filesystem").starts_with("not available")) {
        GTEST_SKIP() << "this kernel has no Landlock: " << report.fact("filesystem");
    }
    EXPECT_TRUE(report.fact("filesystem").starts_with("landlock ABI "));
    expectOutcomes(report, attempts);
    // Checked in the parent, outside the jail: the refused unlink must have left the deck in
    // place.
    struct stat info {};
    EXPECT_EQ(stat(deck.c_str(), &info), 0) << "the deck is gone";
}

TEST_F(HelperJailTest, RefusesProgramsProcessesSocketsDebuggingAndMounting) {
    // Gives 0 only when the thread really ran: threads must still start under a filter that
    // refuses new processes.
    auto threadRuns = [] {
        bool ran = false;
        std::thread([&] { ran = true; }).join();
        return ran ? 0 : -1;
    };
    const std::vector<Attempt> attempts = {
        {"start a thread", threadRuns, 0},
        {"a pipe",
         [] {
             // Both ends are closed when the pipe was made, so the child holds no extra
             // descriptors.
             int ends[2];
             const int error = errorOf(pipe(ends));
             if (error == 0) {
                 close(ends[0]);
                 close(ends[1]);
             }
             return error;
         },
         0},
        {"start a program",
         [] {
             // execve takes non-const strings, hence the cast. Had it succeeded, the child would
             // have become true and written no report, and the outcome count would not match.
             char* const argv[] = {const_cast<char*>("true"), nullptr};
             return errorOf(execve("/usr/bin/true", argv, environ));
         },
         EPERM},
        {"start a process",
         [] {
             // A process that does get made exits at once with _exit, so it never runs the rest of
             // the test, and it is reaped here. errorOf(pid) is 0 then, else fork's errno.
             const pid_t pid = fork();
             if (pid == 0)
                 _exit(0);
             if (pid > 0)
                 waitpid(pid, nullptr, 0);
             return errorOf(pid);
         },
         EPERM},
        {"an internet socket", [] { return errorOf(socket(AF_INET, SOCK_STREAM, 0)); }, EACCES},
        {"an IPv6 socket", [] { return errorOf(socket(AF_INET6, SOCK_DGRAM, 0)); }, EACCES},
        {"a Unix socket (the session bus)", [] { return errorOf(socket(AF_UNIX, SOCK_STREAM, 0)); },
         EACCES},
        {"debug itself", [] { return errorOf(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr)); },
         EPERM},
        {"mount", [] { return errorOf(mount("none", "/mnt", "tmpfs", 0, nullptr)); }, ENOSYS},
        {"empty a deck by its name", [&] { return errorOf(truncate(deck.c_str(), 0)); }, EPERM},
        {"type into a terminal",
         [] {
             const char key = 'x';
             // A bit above the low 32 bits of the request is set. The kernel takes an ioctl
             // request as a 32-bit number, and the expected ENOSYS shows the filter refuses
             // TIOCSTI in this form too.
             return errorOf(ioctl(STDIN_FILENO, TIOCSTI | (1UL << 32), &key));
         },
         ENOSYS},
        {"no new privileges", [] { return prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1 ? 0 : -1; },
         0},
        {"in seccomp filter mode", [] { return prctl(PR_GET_SECCOMP) == 2 ? 0 : -1; }, 0},
    };
    // Default steps: file rules and system-call filter on, with no extra readable folders.
    const ChildReport report = jailedChild(profile, {}, attempts);
    // Checked before the skip below, so a truncate that got through is caught on any kernel.
    EXPECT_EQ(QFile(QString::fromStdString(deck)).size(), 2);
    if (report.fact("syscalls").starts_with("not available")) {
        GTEST_SKIP() << "this kernel has no system-call filter: " << report.fact("syscalls");
    }
    EXPECT_EQ(report.fact("syscalls"), "seccomp filter");
    EXPECT_EQ(report.fact("no-new-privileges"), "yes");
    expectOutcomes(report, attempts);
}

TEST_F(HelperJailTest, OnlyOffLeavesOutTheFileAndSystemCallRulesAndSaysSo) {
    // Only the exact value off lifts the rules; 0, no, OFF with a trailing space, and the empty
    // value leave them on.
    const struct {
        const char* value;
        bool lifted;
    } switches[] = {{"off", true}, {"0", false}, {"no", false}, {"OFF ", false}, {"", false}};
    for (const auto& jailSwitch : switches) {
        SCOPED_TRACE(jailSwitch.value);
        // The child inherits the variable through fork. It is removed right after, so the next
        // case and the other tests start without it.
        setenv("DW_OFFICE_JAIL", jailSwitch.value, 1);
        const ChildReport report =
            jailedChild(profile, {}, {{"read a deck", [&] { return opening(deck, O_RDONLY); }, 0}});
        unsetenv("DW_OFFICE_JAIL");
        // No-new-privileges holds whether or not the rules were lifted.
        EXPECT_EQ(report.fact("no-new-privileges"), "yes");
        if (jailSwitch.lifted) {
            EXPECT_EQ(report.fact("filesystem"), "off (DW_OFFICE_JAIL=off)");
            EXPECT_EQ(report.fact("syscalls"), "off (DW_OFFICE_JAIL=off)");
            EXPECT_EQ(report.outcomes, std::vector<int>{0});
        } else {
            EXPECT_FALSE(report.fact("filesystem").starts_with("off"));
            EXPECT_FALSE(report.fact("syscalls").starts_with("off"));
            // Where Landlock is missing, the deck can be read anyway, so the refusal is checked
            // only when the file rules are in force.
            if (report.fact("filesystem").starts_with("landlock")) {
                EXPECT_EQ(report.outcomes, std::vector<int>{EACCES});
            }
        }
    }
}

TEST_F(HelperJailTest, WithoutLandlockTheHelperCarriesOnAndSaysWhy) {
    // Each errno the jail may meet when asking for Landlock, with the reason its report must give.
    const struct {
        int error;
        std::string why;
    } kernels[] = {
        {ENOSYS, "the kernel has no Landlock (it came with Linux 5.13)"},
        {EOPNOTSUPP, "Landlock is turned off in this kernel (see its lsm= boot option)"},
    };
    for (const auto& kernel : kernels) {
        const ChildReport report =
            jailedChild(profile, withLandlockFailing(kernel.error),
                        {{"read a deck", [&] { return opening(deck, O_RDONLY); }, 0}});
        // The helper carries on: the reason is reported, no-new-privileges is still set, and with
        // no file rules in force the deck can be read.
        EXPECT_EQ(report.fact("filesystem"), "not available, because " + kernel.why);
        EXPECT_EQ(report.fact("no-new-privileges"), "yes");
        EXPECT_EQ(report.outcomes, std::vector<int>{0});
    }
}

}  // namespace
}  // namespace dw::office
