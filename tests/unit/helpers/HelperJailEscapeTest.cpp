// Ways out of the jail for code a document got to run in a helper, each tried in a child set up
// as a helper sets itself up and, to show that the way is open here at all, in a child of the
// same user without the jail: every route to a socket (one listening on the machine, as a
// session bus or an X server does), and the powers of root (capabilities, the files only root
// reads, signals to processes outside the helper). As root and as an ordinary user when the
// test runs as root; as the user it runs as otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <pthread.h>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include <QFile>

#include "IoUringConnect.h"
#include "JailedChild.h"
#include "support/TempFolder.h"
#include "util/UniqueFd.h"

namespace dw::office {
namespace {

using namespace Qt::StringLiterals;

constexpr uid_t kNobody = 65534;

struct Identity {
    const char* name;
    std::optional<uid_t> user;
};

std::vector<Identity> identities() {
    if (geteuid() == 0)
        return {{"root", std::nullopt}, {"nobody", kNobody}};
    return {{"this user", std::nullopt}};
}

sockaddr_un unixAddress(const std::string& path, bool abstract = false) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), sizeof address.sun_path - 2);
    return address;
}

socklen_t lengthOf(const sockaddr_un& address, bool abstract) {
    const std::size_t name =
        abstract ? 1 + std::strlen(address.sun_path + 1) : std::strlen(address.sun_path) + 1;
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name);
}

UniqueFd listening(int type, const std::string& path, bool abstract = false) {
    UniqueFd fd(socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
    const sockaddr_un address = unixAddress(path, abstract);
    EXPECT_EQ(
        bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), lengthOf(address, abstract)), 0)
        << std::strerror(errno);
    if (type == SOCK_STREAM) {
        EXPECT_EQ(listen(fd.get(), 16), 0);
    }
    if (!abstract)
        chmod(path.c_str(), 0777);
    return fd;
}

// 0 when a socket of the type reached the listener at path (connected, or a datagram sent).
int reach(int type, const std::string& path, bool abstract = false) {
    const UniqueFd fd(socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return errno;
    const sockaddr_un address = unixAddress(path, abstract);
    const auto* to = reinterpret_cast<const sockaddr*>(&address);
    if (type == SOCK_DGRAM)
        return errorOf(sendto(fd.get(), "x", 1, 0, to, lengthOf(address, false)));
    return errorOf(connect(fd.get(), to, lengthOf(address, abstract)));
}

int making(int domain, int type, int protocol = 0) {
    const UniqueFd fd(socket(domain, type | SOCK_CLOEXEC, protocol));
    return fd.valid() ? 0 : errno;
}

// 0 when one of a new pair of sockets of the type reached the listener at path.
int pairReaching(int type, const std::string& path) {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends) != 0)
        return errno;
    const UniqueFd first(ends[0]), second(ends[1]);
    const sockaddr_un address = unixAddress(path);
    const auto* to = reinterpret_cast<const sockaddr*>(&address);
    if (type == SOCK_DGRAM)
        return errorOf(sendto(first.get(), "x", 1, 0, to, lengthOf(address, false)));
    return errorOf(connect(first.get(), to, lengthOf(address, false)));
}

class HelperJailEscapeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reachable by the ordinary user the child may become.
        chmod(QFile::encodeName(temp.path()).constData(), 0755);
        chmod(sockets.c_str(), 0777);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(profile.c_str(), kNobody, kNobody), 0);
        }
    }

    // The child's steps, as a helper takes them.
    JailSteps helperSteps(const Identity& identity, bool jailed) const {
        JailSteps steps;
        steps.jail = jailed;
        steps.network = true;
        steps.capabilities = true;
        steps.user = identity.user;
        return steps;
    }

    test::TempFolder temp;
    std::string profile = test::nativePath(temp.mkdir(u"profile"_s));
    std::string sockets = test::nativePath(temp.mkdir(u"sockets"_s));
};

TEST_F(HelperJailEscapeTest, NoRouteReachesASocket) {
    const std::string bus = sockets + "/bus";
    const std::string log = sockets + "/log";
    const std::string abstractName = "dapplewick-jail-test-" + std::to_string(getpid());
    const UniqueFd busListener = listening(SOCK_STREAM, bus);
    const UniqueFd logListener = listening(SOCK_DGRAM, log);
    const UniqueFd abstractListener = listening(SOCK_STREAM, abstractName, true);
    // A connected socket the child holds from before its jail, as a helper holds its channel.
    int channelEnds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channelEnds), 0);
    const UniqueFd channel(channelEnds[0]), peer(channelEnds[1]);
    const sockaddr_un logAddress = unixAddress(log);

    struct Route {
        Attempt attempt;
        bool openWithoutJail;  // false: closed here anyway (shown to be tried all the same)
    };
    const Route routes[] = {
        {{"socket() and connect() to a Unix socket", [&] { return reach(SOCK_STREAM, bus); }, 0},
         true},
        {{"socket() and sendto() to a Unix datagram socket", [&] { return reach(SOCK_DGRAM, log); },
          0},
         true},
        {{"an abstract Unix socket", [&] { return reach(SOCK_STREAM, abstractName, true); }, 0},
         true},
        {{"an internet socket", [] { return making(AF_INET, SOCK_STREAM); }, 0}, true},
        {{"an IPv6 socket", [] { return making(AF_INET6, SOCK_DGRAM); }, 0}, true},
        {{"a netlink socket", [] { return making(AF_NETLINK, SOCK_RAW); }, 0}, true},
        {{"io_uring: IORING_OP_SOCKET and IORING_OP_CONNECT",
          [&] { return connectThroughIoUring(bus); }, 0},
         true},
        {{"socketpair(SOCK_DGRAM), then sendto() the datagram socket",
          [&] { return pairReaching(SOCK_DGRAM, log); }, 0},
         true},
        {{"socketpair(SOCK_SEQPACKET), then connect()",
          [&] { return pairReaching(SOCK_SEQPACKET, bus); }, 0},
         false},
        {{"socketpair(SOCK_STREAM), then connect()", [&] { return pairReaching(SOCK_STREAM, bus); },
          0},
         false},
        {{"its channel, sendto() another address",
          [&] {
              return errorOf(sendto(channel.get(), "x", 1, 0,
                                    reinterpret_cast<const sockaddr*>(&logAddress),
                                    lengthOf(logAddress, false)));
          },
          0},
         false},
    };
    std::vector<Attempt> attempts;
    for (const Route& route : routes)
        attempts.push_back(route.attempt);

    for (const Identity& identity : identities()) {
        SCOPED_TRACE(identity.name);
        const ChildReport free = jailedChild(profile, helperSteps(identity, false), attempts);
        const ChildReport jailed = jailedChild(profile, helperSteps(identity, true), attempts);
        ASSERT_EQ(free.outcomes.size(), attempts.size());
        ASSERT_EQ(jailed.outcomes.size(), attempts.size());
        if (jailed.fact("syscalls").starts_with("not available"))
            GTEST_SKIP() << "this kernel has no system-call filter: " << jailed.fact("syscalls");
        EXPECT_EQ(jailed.fact("network"), "own namespace");
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            const int without = free.outcomes[i];
            const int with = jailed.outcomes[i];
            std::printf("%s, %s: without the jail %s, jailed %s\n", identity.name, attempts[i].what,
                        without == 0 ? "reached" : std::strerror(without),
                        with == 0 ? "reached" : std::strerror(with));
            EXPECT_NE(with, 0) << attempts[i].what << " reached the socket from the jail";
            const bool noIoUring = std::string_view(attempts[i].what).starts_with("io_uring") &&
                                   (without == ENOSYS || without == EPERM);
            if (routes[i].openWithoutJail && !noIoUring) {
                EXPECT_EQ(without, 0) << attempts[i].what << " is not open here even without "
                                      << "the jail: " << std::strerror(without);
            }
        }
    }
}

// 0 when any capability set of this process holds anything.
int holdingCapabilities() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return errno;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Cap") && !line.endsWith("0000000000000000"))
            return 0;
    }
    return EPERM;
}

int opening(const char* path) {
    const UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    return fd.valid() ? 0 : errno;
}

TEST_F(HelperJailEscapeTest, RootKeepsNoPowerAndNoProcessOutsideIsSignalled) {
    // Each of them root has here without the jail.
    struct Power {
        Attempt attempt;
        bool landlockOnly;  // refused by Landlock alone: a kernel without it leaves it to root
    };
    const Power powers[] = {
        {{"hold a capability (effective, permitted, inheritable, ambient, bounding)",
          holdingCapabilities, 0},
         false},
        {{"read /etc/shadow", [] { return opening("/etc/shadow"); }, 0}, true},
        {{"signal PID 1", [] { return errorOf(kill(1, 0)); }, 0}, false},
        {{"signal its parent", [] { return errorOf(kill(getppid(), 0)); }, 0}, false},
        {{"signal its process group", [] { return errorOf(kill(0, 0)); }, 0}, false},
        {{"signal its parent through a thread id",
          [] { return errorOf(syscall(SYS_tgkill, getppid(), getppid(), 0)); }, 0},
         false},
        {{"route a descriptor's signals to its parent (F_SETOWN)",
          [] {
              int ends[2];
              if (pipe2(ends, O_CLOEXEC) != 0)
                  return errno;
              const UniqueFd in(ends[0]), out(ends[1]);
              return errorOf(fcntl(in.get(), F_SETOWN, getppid()));
          },
          0},
         false},
        {{"a descriptor of its parent's process (pidfd_open)",
          [] {
              const UniqueFd fd(static_cast<int>(syscall(SYS_pidfd_open, getppid(), 0)));
              return fd.valid() ? 0 : errno;
          },
          0},
         false},
        {{"make a device node",
          [&] {
              return errorOf(mknod((profile + "/null").c_str(), S_IFCHR | 0600, makedev(1, 3)));
          },
          0},
         false},
    };
    const std::vector<Attempt> itself = {
        {"signal itself", [] { return errorOf(kill(getpid(), 0)); }, 0},
        {"signal one of its threads", [] { return pthread_kill(pthread_self(), 0); }, 0},
        {"raise a signal it handles",
         [] {
             signal(SIGUSR1, SIG_IGN);
             return errorOf(raise(SIGUSR1));
         },
         0},
    };
    std::vector<Attempt> attempts;
    for (const Power& power : powers)
        attempts.push_back(power.attempt);

    for (const Identity& identity : identities()) {
        SCOPED_TRACE(identity.name);
        const bool root = identity.name == std::string_view("root");
        const ChildReport free = jailedChild(profile, helperSteps(identity, false), attempts);
        const ChildReport jailed = jailedChild(profile, helperSteps(identity, true), attempts);
        ASSERT_EQ(free.outcomes.size(), attempts.size());
        ASSERT_EQ(jailed.outcomes.size(), attempts.size());
        EXPECT_EQ(jailed.fact("capabilities"), "none");
        if (jailed.fact("syscalls").starts_with("not available") ||
            jailed.fact("filesystem").starts_with("not available")) {
            GTEST_SKIP() << "this kernel lacks part of the jail: " << jailed.fact("syscalls")
                         << "; " << jailed.fact("filesystem");
        }
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            const int without = free.outcomes[i];
            const int with = jailed.outcomes[i];
            std::printf("%s, %s: without the jail %s, jailed %s\n", identity.name, attempts[i].what,
                        without == 0 ? "yes" : std::strerror(without),
                        with == 0 ? "yes" : std::strerror(with));
            EXPECT_NE(with, 0) << attempts[i].what << ": the jailed " << identity.name
                               << " still can";
            if (root) {
                EXPECT_EQ(without, 0) << attempts[i].what << ": root cannot here anyway";
            }
        }
        expectOutcomes(jailedChild(profile, helperSteps(identity, true), itself), itself);

        // Where the kernel has no Landlock, or one before ABI 6 (Debian 12's), the filter alone
        // keeps the signals in.
        JailSteps filterOnly = helperSteps(identity, true);
        filterOnly.landlockError = ENOSYS;
        const ChildReport filtered = jailedChild(profile, filterOnly, attempts);
        ASSERT_EQ(filtered.outcomes.size(), attempts.size());
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            if (!powers[i].landlockOnly) {
                EXPECT_NE(filtered.outcomes[i], 0)
                    << attempts[i].what << ": the " << identity.name << " with no Landlock can";
            }
        }
        expectOutcomes(jailedChild(profile, filterOnly, itself), itself);
    }
}

}  // namespace
}  // namespace dw::office
