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

#include "office/HelperJail.h"
#include "support/TempFolder.h"

namespace dw::office {
namespace {

using namespace Qt::StringLiterals;

// 0 when the call succeeded, else its errno.
int errorOf(long result) {
    return result < 0 ? errno : 0;
}

// Returns 0 or the errno of open. The descriptor is closed at once, so no attempt leaves files
// open. The mode 0600 counts only when O_CREAT is set.
int opening(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    // errno is taken before close, because close could change it.
    const int error = errorOf(fd);
    if (fd >= 0)
        close(fd);
    return error;
}

// One thing the jailed child tries: a description for failure messages, a closure run in the
// child, and the result expected from it.
struct Attempt {
    const char* what;
    std::function<int()> attempt;  // 0 or the errno it failed with
    int expected;
};

// The jail's facts and each attempt's outcome, from a child process that set up the jail
// and then tried everything.
struct ChildReport {
    // Key and value pairs in the order the jail gives them. factOf returns the first value whose
    // key matches.
    HelperJail::Facts facts;
    // One result for each attempt, in the order of the attempts.
    std::vector<int> outcomes;
};

// A kernel without Landlock, or with it turned off, as far as the jail can tell: asking for
// Landlock's version fails with that errno. A filter of the test's own, in the child only.
void pretendLandlockFails(int error) {
    // Loads the system-call number. If it is landlock_create_ruleset, the jump falls through (0)
    // to the ERRNO return. Any other number skips one statement (1) and reaches ALLOW.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_landlock_create_ruleset, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // Without root, the kernel accepts a seccomp filter only after no_new_privs has been set. Exit
    // code 4 sets this failure apart from the exceptions that give 3.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        _exit(4);
    }
}

// The jail cannot be lifted once it is set, so it goes up in a forked child while the test runner
// stays free. The child sets no-new-privileges, the file rules and, if asked, the call filter, in
// that order. It then runs every attempt and writes its facts, a blank line and one outcome per
// line to a pipe. The parent reads until end of file, checks that the child exited with 0, and
// parses that text back into a ChildReport.
ChildReport jailedChild(const std::string& profile, const std::vector<std::string>& readable,
                        bool filterCalls, const std::vector<Attempt>& attempts,
                        int landlockError = 0) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of any program that an attempt manages to start.
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Whatever happens here ends here: the child must never return into the test runner.
        try {
            close(pipeEnds[0]);
            // The test's filter goes in before the jail, so the jail's own Landlock probe meets
            // the faked errno.
            if (landlockError != 0)
                pretendLandlockFails(landlockError);
            HelperJail jail;
            jail.forbidNewPrivileges();
            jail.lockFiles(profile, readable);
            if (filterCalls)
                jail.filterSystemCalls();
            // Lines are "key: value", then an empty line, then one integer per attempt. Every line
            // ends in a newline, which the parser below relies on.
            std::string text;
            for (const auto& [key, value] : jail.facts())
                text += key + ": " + value + '\n';
            text += '\n';
            for (const Attempt& a : attempts)
                text += std::to_string(a.attempt()) + '\n';
            // The report goes out in one write after every attempt has run. A short write leaves
            // the parent with fewer outcomes, and the size checks in the tests catch that.
            [[maybe_unused]] const auto written = write(pipeEnds[1], text.data(), text.size());
        } catch (...) {
            // _exit, not exit, so the child neither runs the test runner's exit handlers nor
            // flushes stdio buffers it copied at fork.
            _exit(3);
        }
        _exit(0);
    }
    // The parent must close its write end, or read would never see end of file and would block
    // after the child exits.
    close(pipeEnds[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A status of 3 means an attempt or the jail threw, and 4 means the test's own filter could
    // not be installed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    ChildReport report;
    std::size_t at = 0;
    bool inFacts = true;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // The first empty line ends the facts. Every line after it is an outcome.
        if (inFacts && line.empty()) {
            inFacts = false;
        } else if (inFacts) {
            // The key ends at the first ": ", so a value may itself hold ": ".
            const std::size_t colon = line.find(": ");
            report.facts.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        } else {
            report.outcomes.push_back(std::stoi(line));
        }
    }
    return report;
}

// An absent key gives an empty string, so the starts_with checks on it simply fail.
std::string factOf(const ChildReport& report, const std::string& key) {
    for (const auto& [k, value] : report.facts) {
        if (k == key)
            return value;
    }
    return {};
}

// temp is declared first, so it exists before the folders below are made in it. Each test gets a
// fresh folder.
class HelperJailTest : public ::testing::Test {
  protected:
    test::TempFolder temp;
    // The helper's own profile; a folder it is given to read; and the user's other files:
    // the decks' folder and the output folder stand for them.
    std::string profile = test::nativePath(temp.mkdir(u"profile"_s));
    // The deck and the output folder lie outside both the profile and the given folder, so the
    // jail must deny them.
    std::string given = test::nativePath(temp.mkdir(u"given"_s));
    std::string givenFile = test::nativePath(temp.write(u"given/fonts.conf"_s, "<fontconfig/>"));
    std::string deck = test::nativePath(temp.write(u"decks/talk.pptx"_s, "PK"));
    std::string outFolder = test::nativePath(temp.mkdir(u"out"_s));
};

// The call filter is left off, so every refusal here comes from the file rules alone.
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
             // This works only because the earlier attempts made new.png and the folder d, so the
             // order of the list matters.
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
    const ChildReport report = jailedChild(profile, {given}, false, attempts);
    // Without Landlock the file rules are absent, so the outcomes would mean nothing, and the test
    // is skipped.
    if (factOf(report, "filesystem").starts_with("not available")) {
        GTEST_SKIP() << "this kernel has no Landlock: " << factOf(report, "filesystem");
    }
    EXPECT_TRUE(factOf(report, "filesystem").starts_with("landlock ABI "));
    ASSERT_EQ(report.outcomes.size(), attempts.size());
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(report.outcomes[i], attempts[i].expected)
            << attempts[i].what << ": " << std::strerror(report.outcomes[i]);
    }
    // Checked from the parent, outside the jail: the unlink attempt must have left the deck in
    // place.
    struct stat info {};
    EXPECT_EQ(stat(deck.c_str(), &info), 0) << "the deck is gone";
}

TEST_F(HelperJailTest, RefusesProgramsProcessesSocketsDebuggingAndMounting) {
    // std::thread throws if a thread cannot start. The child's catch then exits with 3, which the
    // parent's status check reports.
    auto threadRuns = [] {
        bool ran = false;
        std::thread([&] { ran = true; }).join();
        return ran ? 0 : -1;
    };
    const std::vector<Attempt> attempts = {
        {"start a thread", threadRuns, 0},
        {"a pipe",
         [] {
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
             char* const argv[] = {const_cast<char*>("true"), nullptr};
             return errorOf(execve("/usr/bin/true", argv, environ));
         },
         EPERM},
        {"start a process",
         [] {
             // If fork does succeed, the new process exits at once and is reaped, so no stray
             // process is left behind.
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
        {"mount", [] { return errorOf(mount("none", "/mnt", "tmpfs", 0, nullptr)); }, EPERM},
        {"empty a deck by its name", [&] { return errorOf(truncate(deck.c_str(), 0)); }, EPERM},
        {"type into a terminal",
         [] {
             const char key = 'x';
             return errorOf(ioctl(STDIN_FILENO, TIOCSTI | (1UL << 32), &key));
         },
         EPERM},
        {"no new privileges", [] { return prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1 ? 0 : -1; },
         0},
        {"in seccomp filter mode", [] { return prctl(PR_GET_SECCOMP) == 2 ? 0 : -1; }, 0},
    };
    // Nothing is given to read, and the call filter is on.
    const ChildReport report = jailedChild(profile, {}, true, attempts);
    // The fixture wrote "PK" into the deck, so 2 bytes mean the truncate attempt left it whole.
    // This is checked before the skip, so it holds on every kernel.
    EXPECT_EQ(QFile(QString::fromStdString(deck)).size(), 2);
    if (factOf(report, "syscalls").starts_with("not available")) {
        GTEST_SKIP() << "this kernel has no system-call filter: " << factOf(report, "syscalls");
    }
    EXPECT_EQ(factOf(report, "syscalls"), "seccomp filter");
    EXPECT_EQ(factOf(report, "no-new-privileges"), "yes");
    ASSERT_EQ(report.outcomes.size(), attempts.size());
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(report.outcomes[i], attempts[i].expected)
            << attempts[i].what << ": " << std::strerror(report.outcomes[i]);
    }
}

TEST_F(HelperJailTest, OffLeavesOutTheFileAndSystemCallRulesAndSaysSo) {
    // The child inherits the variable through fork. It is removed right after, so later tests run
    // with the jail on.
    setenv("DW_OFFICE_JAIL", "off", 1);
    const ChildReport report = jailedChild(
        profile, {}, true, {{"read a deck", [&] { return opening(deck, O_RDONLY); }, 0}});
    unsetenv("DW_OFFICE_JAIL");
    EXPECT_EQ(factOf(report, "filesystem"), "off (DW_OFFICE_JAIL=off)");
    EXPECT_EQ(factOf(report, "syscalls"), "off (DW_OFFICE_JAIL=off)");
    // no-new-privileges is still set when the jail is off.
    EXPECT_EQ(factOf(report, "no-new-privileges"), "yes");
    EXPECT_EQ(report.outcomes, std::vector<int>{0});
}

TEST_F(HelperJailTest, WithoutLandlockTheHelperCarriesOnAndSaysWhy) {
    const struct {
        int error;
        std::string why;
    } kernels[] = {
        {ENOSYS, "the kernel has no Landlock (it came with Linux 5.13)"},
        {EOPNOTSUPP, "Landlock is turned off in this kernel (see its lsm= boot option)"},
    };
    // For each errno, the child installs the faked Landlock failure before the jail. The jail must
    // then carry on, give the reason for that errno, and still let the deck be read.
    for (const auto& kernel : kernels) {
        const ChildReport report = jailedChild(
            profile, {}, true, {{"read a deck", [&] { return opening(deck, O_RDONLY); }, 0}},
            kernel.error);
        EXPECT_EQ(factOf(report, "filesystem"), "not available, because " + kernel.why);
        EXPECT_EQ(factOf(report, "no-new-privileges"), "yes");
        EXPECT_EQ(report.outcomes, std::vector<int>{0});
    }
}

}  // namespace
}  // namespace dw::office
