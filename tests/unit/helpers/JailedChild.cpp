#include "JailedChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace dw::office {
namespace {

// A kernel without Landlock, or with it turned off, as far as the jail can tell: asking for
// Landlock's version fails with that errno. A filter of the test's own, in the child only.
void pretendLandlockFails(int error) {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_landlock_create_ruleset, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        _exit(4);
    }
}

void becomeUser(uid_t user) {
    const gid_t group = static_cast<gid_t>(user);
    if (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 ||
        setresuid(user, user, user) != 0) {
        _exit(5);
    }
    // As a helper started by that user is: the change of user made this process's /proc
    // files root's, and its namespaces' id maps could not be written.
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

// Sets up the jail and tries everything; the report as text: facts, a blank line, outcomes.
std::string setUpAndTry(const std::string& profile, const JailSteps& steps,
                        const std::vector<Attempt>& attempts) {
    for (const auto& [name, value] : steps.environment)
        setenv(name.c_str(), value.c_str(), 1);
    if (steps.user)
        becomeUser(*steps.user);
    if (steps.landlockError != 0)
        pretendLandlockFails(steps.landlockError);
    HelperJail jail;
    if (steps.jail) {
        jail.forbidNewPrivileges();
        if (steps.network)
            jail.cutOffNetwork();
        if (steps.mounts)
            jail.isolateFiles(profile, steps.readable);
        if (steps.capabilities)
            jail.dropCapabilities();
        if (steps.files)
            jail.lockFiles(profile, steps.readable);
        if (steps.filter)
            jail.filterSystemCalls();
    }
    std::string text;
    for (const auto& [key, value] : jail.facts())
        text += key + ": " + value + '\n';
    text += '\n';
    for (const Attempt& a : attempts)
        text += std::to_string(a.attempt()) + '\n';
    return text;
}

ChildReport parse(const std::string& text) {
    ChildReport report;
    std::size_t at = 0;
    bool inFacts = true;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (inFacts && line.empty()) {
            inFacts = false;
        } else if (inFacts) {
            const std::size_t colon = line.find(": ");
            report.facts.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        } else {
            report.outcomes.push_back(std::stoi(line));
        }
    }
    return report;
}

}  // namespace

int errorOf(long result) {
    return result < 0 ? errno : 0;
}

std::string ChildReport::fact(const std::string& key) const {
    for (const auto& [k, value] : facts) {
        if (k == key)
            return value;
    }
    return {};
}

ChildReport jailedChild(const std::string& profile, const JailSteps& steps,
                        const std::vector<Attempt>& attempts) {
    int pipeEnds[2];
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Whatever happens here ends here: the child must never return into the test runner.
        try {
            close(pipeEnds[0]);
            const std::string text = setUpAndTry(profile, steps, attempts);
            [[maybe_unused]] const auto written = write(pipeEnds[1], text.data(), text.size());
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return parse(text);
}

void expectOutcomes(const ChildReport& report, const std::vector<Attempt>& attempts) {
    ASSERT_EQ(report.outcomes.size(), attempts.size());
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(report.outcomes[i], attempts[i].expected)
            << attempts[i].what << ": " << std::strerror(report.outcomes[i]);
    }
}

}  // namespace dw::office
