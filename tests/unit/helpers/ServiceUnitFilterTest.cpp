// The shipped service unit's system-call filter, applied as systemd applies it (its lines in
// order, groups expanded by systemd-analyze, every other call failing with EPERM) to a process
// that starts a helper: the helper still gives up every capability (CapEff 0) and builds its
// own view of the files. Without the unit's line that allows them back it could do neither,
// which the test shows where it runs as root.
#include <gtest/gtest.h>

#include <poll.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/OfficeProtocol.h"
#include "support/TempFolder.h"
#include "util/UniqueFd.h"

namespace dw::office {
namespace {

using namespace Qt::StringLiterals;

// The unit's SystemCallFilter= values, in order.
std::vector<std::string> filterLines(const std::string& unit) {
    std::ifstream file(unit);
    std::vector<std::string> lines;
    const std::string key = "SystemCallFilter=";
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(key))
            lines.push_back(line.substr(key.size()));
    }
    return lines;
}

// The system calls a name or a group (@name, as systemd-analyze lists it) stands for.
void expandInto(const std::string& item, std::set<std::string>& calls) {
    if (!item.starts_with('@')) {
        calls.insert(item);
        return;
    }
    const std::string command =
        "systemd-analyze syscall-filter --no-pager " + item + " 2>/dev/null";
    const std::unique_ptr<FILE, int (*)(FILE*)> listing(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(listing) << command;
    char line[256];
    bool first = true;
    while (std::fgets(line, sizeof line, listing.get())) {
        std::string word;
        std::istringstream(line) >> word;
        if (std::exchange(first, false) || word.empty() || word.starts_with('#'))
            continue;
        expandInto(word, calls);
    }
}

std::set<std::string> expanded(const std::string& value) {
    std::set<std::string> calls;
    std::istringstream words(value);
    for (std::string word; words >> word;)
        expandInto(word, calls);
    return calls;
}

// What systemd allows: the first line's list, then each later line taking away (~) or adding.
std::set<std::string> allowedCalls(const std::vector<std::string>& lines) {
    std::set<std::string> allowed;
    for (const std::string& line : lines) {
        if (line.starts_with('~')) {
            for (const std::string& call : expanded(line.substr(1)))
                allowed.erase(call);
        } else {
            allowed.merge(expanded(line));
        }
    }
    return allowed;
}

// In the child: the unit's filter, then the helper in place of the child.
[[noreturn]] void runHelperFiltered(const std::set<std::string>& allowed, int channel,
                                    const std::string& helper, const std::string& profile) {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    for (const std::string& call : allowed) {
        const int number = seccomp_syscall_resolve_name(call.c_str());
        if (number != __NR_SCMP_ERROR)
            seccomp_rule_add(filter, SCMP_ACT_ALLOW, number, 0);
    }
    if (dup2(channel, 0) < 0 || dup2(channel, 1) < 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) ||
        seccomp_load(filter) != 0) {
        _exit(126);
    }
    execl(helper.c_str(), helper.c_str(), "--profile", profile.c_str(), nullptr);
    _exit(127);
}

struct HelperSeen {
    HelperIntroduction introduction;
    std::string capEff;
};

std::string fact(const HelperSeen& seen, const std::string& key) {
    for (const auto& [k, value] : seen.introduction.facts) {
        if (k == key)
            return value;
    }
    return {};
}

// A helper started under the filter: what it says of itself, and its effective capabilities
// while it waits for its first request. A helper that says nothing within 20 s fails the test.
HelperSeen startUnder(const std::set<std::string>& allowed, const std::string& profile) {
    const std::string helper = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                               "dapplewick-office-synthetic";
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    UniqueFd ours(ends[0]);
    const pid_t pid = fork();
    if (pid == 0)
        runHelperFiltered(allowed, ends[1], helper, profile);
    close(ends[1]);
    HelperSeen seen;
    MessageDecoder decoder(kMaxTextPayload + kMaxHeaderBytes);
    std::optional<Message> ready;
    char chunk[4096];
    while (!ready) {
        pollfd p{ours.get(), POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0)
            break;
        const ssize_t n = read(ours.get(), chunk, sizeof chunk);
        if (n <= 0)
            break;
        decoder.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
        ready = decoder.next();
    }
    EXPECT_TRUE(ready && ready->verb == "READY") << "the helper did not start";
    if (ready && ready->verb == "READY")
        seen.introduction = decodeIntroduction(ready->payload);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("CapEff:"))
            seen.capEff = line.substr(line.find_first_not_of(" \t", 7));
    }
    ours.reset();  // end of input: the helper leaves
    int waited = 0;
    for (int i = 0; i < 200 && waitpid(pid, &waited, WNOHANG) == 0; ++i)
        usleep(50000);
    if (waitpid(pid, &waited, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &waited, 0);
        ADD_FAILURE() << "the helper did not leave at the end of its input";
    }
    return seen;
}

TEST(ServiceUnitFilter, HelpersDropEveryCapabilityAndBuildTheirViewUnderIt) {
    if (system("systemd-analyze --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no systemd-analyze to expand the unit's groups";
    const std::vector<std::string> lines =
        filterLines(DW_SOURCE_DIR "/resources/systemd/dapplewick-server.service");
    ASSERT_GE(lines.size(), 2u);
    const std::set<std::string> allowed = allowedCalls(lines);
    ASSERT_TRUE(allowed.contains("read"));
    const test::TempFolder temp;
    const std::string profile = test::nativePath(temp.mkdir(u"profile"_s));

    const HelperSeen shipped = startUnder(allowed, profile);
    EXPECT_EQ(shipped.capEff, "0000000000000000");
    EXPECT_EQ(fact(shipped, "capabilities"), "none");
    EXPECT_EQ(fact(shipped, "mounts"), "own namespace, read-only");

    if (geteuid() != 0)
        return;  // an ordinary user holds no capability to keep anyway
    // The unit's deny list alone: root keeps its capabilities, and the helper its files open.
    std::vector<std::string> denyOnly;
    for (const std::string& line : lines) {
        if (denyOnly.empty() || line.starts_with('~'))
            denyOnly.push_back(line);
    }
    const HelperSeen denied = startUnder(allowedCalls(denyOnly), profile);
    EXPECT_NE(denied.capEff, "0000000000000000");
    EXPECT_TRUE(fact(denied, "mounts").starts_with("not available")) << fact(denied, "mounts");
}

}  // namespace
}  // namespace dw::office
