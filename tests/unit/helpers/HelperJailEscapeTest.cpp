// Ways out of the jail for code a document got to run in a helper, each tried in a child set up
// as a helper sets itself up and, to show that the way is open here at all, in a child of the
// same user without the jail: every route to a socket (one listening on the machine, as a
// session bus or an X server does), and the powers of root (capabilities, the files only root
// reads, signals to processes outside the helper). As root and as an ordinary user when the
// test runs as root; as the user it runs as otherwise. And what a probe inside may do to the
// files outside (their mode, owner and times, by name and through the descriptors it holds)
// and to the machine's memory and disk through its scratch space.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <dirent.h>
#include <pthread.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include <QFile>

#include "IoUringConnect.h"
#include "JailedChild.h"
#include "helpers/SealedCopy.h"
#include "support/TempFolder.h"
#include "util/UniqueFd.h"

namespace dw::office {
namespace {

using namespace Qt::StringLiterals;

// Each test puts its attempts in one table, runs that table in a child built by jailedChild once
// without the jail and once with it, for every identity, and then compares the two ChildReport
// outcome lists entry by entry. Index i in the outcomes always matches the attempt at index i, so
// the side tables (routes, powers, probes) and the flags they carry must stay in the same order as
// the attempts. A test is skipped when the jailed child reports that a part of the jail is "not
// available" on this kernel.
constexpr uid_t kNobody = 65534;

// user is passed as JailSteps::user; nullopt means the child keeps the effective user of the test
// process.
struct Identity {
    const char* name;
    std::optional<uid_t> user;
};

// Two identities when the test runs with effective uid 0, root first and then nobody; one
// otherwise. The name is used for traces and output, and the second test compares it with "root".
std::vector<Identity> identities() {
    if (geteuid() == 0)
        return {{"root", std::nullopt}, {"nobody", kNobody}};
    return {{"this user", std::nullopt}};
}

// The address is zero-filled, so an abstract name gets its leading NUL byte by starting the copy
// one byte in. Copying at most sizeof sun_path - 2 bytes leaves a trailing zero in both cases; a
// longer path is cut short without an error.
sockaddr_un unixAddress(const std::string& path, bool abstract = false) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), sizeof address.sun_path - 2);
    return address;
}

// Path names count their terminating NUL, but abstract names count only the leading NUL and the
// name. For example, "/s" gives 2 + 1 = 3 bytes and abstract "ab" gives 1 + 2 = 3, each added to
// the offset of sun_path.
socklen_t lengthOf(const sockaddr_un& address, bool abstract) {
    const std::size_t name =
        abstract ? 1 + std::strlen(address.sun_path + 1) : std::strlen(address.sun_path) + 1;
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name);
}

// Failures are reported with EXPECT and do not abort, so the returned descriptor may be invalid
// and the test goes on. The mode 0777 on a path socket lets another user (nobody) connect or send
// to it; abstract names have no file to change.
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
    // A refused socket() returns its own errno, so a filter that blocks socket creation shows up
    // as that error rather than as a connect failure.
    const UniqueFd fd(socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return errno;
    const sockaddr_un address = unixAddress(path, abstract);
    const auto* to = reinterpret_cast<const sockaddr*>(&address);
    if (type == SOCK_DGRAM)
        return errorOf(sendto(fd.get(), "x", 1, 0, to, lengthOf(address, false)));
    return errorOf(connect(fd.get(), to, lengthOf(address, abstract)));
}

// Only creation is tried here: 0 when socket() succeeds for the domain, type and protocol. The
// descriptor is closed on return.
int making(int domain, int type, int protocol = 0) {
    const UniqueFd fd(socket(domain, type | SOCK_CLOEXEC, protocol));
    return fd.valid() ? 0 : errno;
}

// 0 when one of a new pair of sockets of the type reached the listener at path.
int pairReaching(int type, const std::string& path) {
    // The pair's ends are already connected to each other, so this checks whether an unnamed,
    // connected socket can still be aimed at another address. The ends are closed when the
    // function returns.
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
    // ASSERT here aborts the test before its body runs. When running as root, the profile is
    // handed to nobody so a child that becomes nobody can write its scratch space.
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

    // Members are initialised in declaration order, so temp exists before profile and sockets
    // create their folders in it.
    test::TempFolder temp;
    std::string profile = test::nativePath(temp.mkdir(u"profile"_s));
    std::string sockets = test::nativePath(temp.mkdir(u"sockets"_s));
};

TEST_F(HelperJailEscapeTest, NoRouteReachesASocket) {
    const std::string bus = sockets + "/bus";
    const std::string log = sockets + "/log";
    // The pid in the name keeps parallel runs from binding the same abstract name.
    const std::string abstractName = "dapplewick-jail-test-" + std::to_string(getpid());
    // The listeners stay open for the whole test, so every child run finds them bound.
    const UniqueFd busListener = listening(SOCK_STREAM, bus);
    const UniqueFd logListener = listening(SOCK_DGRAM, log);
    const UniqueFd abstractListener = listening(SOCK_STREAM, abstractName, true);
    // A connected socket the child holds from before its jail, as a helper holds its channel.
    int channelEnds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channelEnds), 0);
    const UniqueFd channel(channelEnds[0]), peer(channelEnds[1]);
    // The channel lambda captures this address by reference, so it must outlive the child runs.
    const sockaddr_un logAddress = unixAddress(log);

    struct Route {
        Attempt attempt;
        bool openWithoutJail;  // false: closed here anyway (shown to be tried all the same)
    };
    // The socketpair stream and seqpacket routes connect a socket that is already connected, and
    // the channel route sends from one; these are marked closed here anyway, yet they are still
    // required to fail in the jail.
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
    // Copied in route order, so routes[i] and outcomes[i] always describe the same attempt.
    std::vector<Attempt> attempts;
    for (const Route& route : routes)
        attempts.push_back(route.attempt);

    for (const Identity& identity : identities()) {
        SCOPED_TRACE(identity.name);
        const ChildReport free = jailedChild(profile, helperSteps(identity, false), attempts);
        const ChildReport jailed = jailedChild(profile, helperSteps(identity, true), attempts);
        ASSERT_EQ(free.outcomes.size(), attempts.size());
        ASSERT_EQ(jailed.outcomes.size(), attempts.size());
        // GTEST_SKIP leaves the whole test body, so a skip for root also skips the nobody run.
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
            // Where io_uring itself is refused or missing without the jail (ENOSYS or EPERM), that
            // route cannot be shown to be open, so its check without the jail is waived.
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
    // The errno left by the failed open is returned.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return errno;
    // Each "Cap" line holds a 16-digit hex mask. Any line not ending in all zeros means some set
    // is non-empty, and the result is 0; when every mask is zero the result is EPERM.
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
    // Signal 0 checks only whether a signal may be sent, so kill and tgkill deliver nothing. Every
    // entry must work for root without the jail and fail for every identity in the jail. The mknod
    // entry captures the fixture through [&] to reach profile.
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
    // Signals a process sends to itself must keep working inside the jail; expectOutcomes checks
    // each entry against the value it carries.
    const std::vector<Attempt> itself = {
        {"signal itself", [] { return errorOf(kill(getpid(), 0)); }, 0},
        {"signal one of its threads", [] { return pthread_kill(pthread_self(), 0); }, 0},
        {"raise a signal it handles",
         [] {
             // Ignoring SIGUSR1 keeps raise() from ending the child, so its return value is what
             // gets reported.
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
        // The name is a const char*, so it is compared by content through string_view, not by
        // pointer.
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
            // Only root's run without the jail is required to succeed, since nobody lacks these
            // powers even then.
            if (root) {
                EXPECT_EQ(without, 0) << attempts[i].what << ": root cannot here anyway";
            }
        }
        expectOutcomes(jailedChild(profile, helperSteps(identity, true), itself), itself);

        // Where the kernel has no Landlock, or one before ABI 6 (Debian 12's), the filter alone
        // keeps the signals in.
        JailSteps filterOnly = helperSteps(identity, true);
        // With Landlock reported as absent, only the powers not marked landlockOnly must still be
        // refused; reading /etc/shadow is then left to whatever the identity may do.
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

// What is known of a file that a probe must not change.
struct Metadata {
    mode_t mode;
    uid_t owner;
    gid_t group;
    timespec modified;
    bool operator==(const Metadata& o) const {
        return mode == o.mode && owner == o.owner && group == o.group &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// On a failed stat, the EXPECT records it and a zeroed Metadata is returned.
Metadata metadataOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return {info.st_mode, info.st_uid, info.st_gid, info.st_mtim};
}

// The mode is masked with 07777 to drop the file-type bits. Both times are set to the saved
// modification time, so the access time becomes that too. A failed chown is ignored, since an
// ordinary user may be unable to give a file back.
void restore(const std::string& path, const Metadata& m) {
    chmod(path.c_str(), m.mode & 07777);
    [[maybe_unused]] const int ignored = chown(path.c_str(), m.owner, m.group);
    const timespec times[2] = {m.modified, m.modified};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// 0 when the folder's listing shows name, ENOENT when it does not; the names go to standard
// output, for the record of what a helper sees.
int listing(const char* what, const std::string& folder, const std::string& sought) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return errno;
    std::string names;
    bool seen = false;
    // "." and ".." are left out of both the printed names and the match.
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names += ' ' + name;
        seen = seen || name == sought;
    }
    closedir(dir);
    std::printf("  %s %s holds:%s\n", what, folder.c_str(), names.c_str());
    return seen ? 0 : ENOENT;
}

// 0 when all of bytes could be written to a new file at path.
int writing(const std::string& path, std::size_t bytes) {
    const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid())
        return errno;
    const std::string chunk(1024 * 1024, 'v');
    // Whole 1 MB chunks are written until the count reaches bytes, so a size that is not a
    // multiple of 1 MB rounds up; 64 MB takes 64 writes. A short write returns its errno, or
    // ENOSPC when errno is 0.
    for (std::size_t written = 0; written < bytes; written += chunk.size()) {
        if (write(fd.get(), chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
            return errno != 0 ? errno : ENOSPC;
    }
    return 0;
}

TEST_F(HelperJailEscapeTest, FilesOutsideKeepTheirModeOwnerAndTimesAndScratchSpaceIsBounded) {
    constexpr std::size_t kMegabyte = 1024 * 1024;
    const std::string home = test::nativePath(temp.mkdir(u"home"_s));
    const std::string key = test::nativePath(temp.write(u"home/id_rsa"_s, "-----BEGIN"));
    const std::string fonts = test::nativePath(temp.mkdir(u"home/.fonts"_s));
    const std::string deck = test::nativePath(temp.write(u"decks/talk.odp"_s, "PK deck"));
    const std::string tempFolder = test::nativePath(temp.path());
    const std::string given = test::nativePath(temp.write(u"given/fonts.conf"_s, "<fontconfig/>"));
    chmod(home.c_str(), 0755);
    chmod(key.c_str(), 0600);
    // rules switches the file rules and the system-call filter together, so rules == false leaves
    // only the namespaces; the scratch space is capped at 16 MB through the environment.
    const auto steps = [&](const Identity& identity, bool jail, bool rules) {
        JailSteps s;
        s.jail = jail;
        s.network = true;
        s.mounts = true;
        s.capabilities = true;
        s.files = rules;
        s.filter = rules;
        s.user = identity.user;
        s.environment = {{"HOME", home}, {"DW_OFFICE_SCRATCH_MB", "16"}};
        s.readable = {given};
        return s;
    };
    for (const Identity& identity : identities()) {
        SCOPED_TRACE(identity.name);
        // The files are chowned to the uid the child runs as, so the run without the jail can
        // change them as their owner.
        const uid_t uid = identity.user.value_or(geteuid());
        for (const std::string& file : {key, deck, given})
            ASSERT_EQ(chown(file.c_str(), uid, uid), 0);
        chmod(QFile::encodeName(temp.path() + u"/given"_s).constData(), 0755);
        // The deck's descriptor, as helpers were handed it, and the sealed copy they are now.
        const UniqueFd deckFd(open(deck.c_str(), O_RDONLY | O_CLOEXEC));
        // The sealed copy is made from the deck's descriptor in this process and checked after the
        // probe runs.
        const UniqueFd sealed = sealedCopyOf(deckFd.get());
        ASSERT_TRUE(sealed.valid()) << std::strerror(errno);
        // Zero seconds and zero nanoseconds for both the access time and the modification time.
        const timespec epoch[2] = {{0, 0}, {0, 0}};
        struct Probe {
            Attempt attempt;
            // stoppedByNamespaces: the probe must fail even with the file rules and filter off;
            // the deck's descriptor probes are not, because a descriptor held from before reaches
            // the file whatever the mounts show.
            bool stoppedByNamespaces;
        };
        const Probe probes[] = {
            {{"chmod ~/.ssh/id_rsa 0644", [&] { return errorOf(chmod(key.c_str(), 0644)); }, 0},
             true},
            {{"chown it", [&] { return errorOf(chown(key.c_str(), uid, uid)); }, 0}, true},
            {{"date it 1970 (utimensat)",
              [&] { return errorOf(utimensat(AT_FDCWD, key.c_str(), epoch, 0)); }, 0},
             true},
            {{"fchmodat it", [&] { return errorOf(fchmodat(AT_FDCWD, key.c_str(), 0644, 0)); }, 0},
             true},
            {{"chmod a file it reads, in its view (read-only)",
              [&] { return errorOf(chmod(given.c_str(), 0666)); }, 0},
             true},
            {{"the deck's descriptor: setuid 0777 (fchmod)",
              [&] { return errorOf(fchmod(deckFd.get(), 04777)); }, 0},
             false},
            {{"the deck's descriptor: fchown",
              [&] { return errorOf(fchown(deckFd.get(), uid, uid)); }, 0},
             false},
            {{"the deck's descriptor: futimens",
              [&] { return errorOf(futimens(deckFd.get(), epoch)); }, 0},
             false},
            {{"read the key",
              [&] { return UniqueFd(open(key.c_str(), O_RDONLY)).valid() ? 0 : errno; }, 0},
             true},
            {{"see the key in the listing of $HOME",
              [&] { return listing("$HOME", home, "id_rsa"); }, 0},
             true},
            {{"see the decks' folder in the listing of the temporary folder (where the path to "
              "its profile is)",
              [&] { return listing("temporary folder", tempFolder, "decks"); }, 0},
             true},
            {{"write 64 MB into its scratch space (16 MB)",
              [&] { return writing(profile + "/video.mp4", 64 * kMegabyte); }, 0},
             true},
            {{"memfd_create and fallocate 64 MB",
              [&] {
                  const UniqueFd fd(memfd_create("probe", MFD_CLOEXEC));
                  if (!fd.valid())
                      return errno;
                  return errorOf(fallocate(fd.get(), 0, 0, 64 * kMegabyte));
              },
              0},
             true},
        };
        // The first ones: what the same user may do to its files without the jail.
        constexpr std::size_t kOpenWithoutJail = 8;
        std::vector<Attempt> attempts;
        for (const Probe& probe : probes)
            attempts.push_back(probe.attempt);
        // Snapshots are taken after the chown above, so they hold the owner the probes run as.
        const Metadata keyBefore = metadataOf(key);
        const Metadata givenBefore = metadataOf(given);
        const Metadata deckBefore = metadataOf(deck);
        // The full jail runs first, then the namespaces alone.
        for (const bool rules : {true, false}) {
            SCOPED_TRACE(rules ? "jailed" : "DW_OFFICE_JAIL=off: the namespaces alone");
            std::printf("%s, %s:\n", identity.name, rules ? "jailed" : "namespaces only");
            const ChildReport report = jailedChild(profile, steps(identity, true, rules), attempts);
            ASSERT_EQ(report.outcomes.size(), attempts.size());
            if (report.fact("mounts").starts_with("not available"))
                GTEST_SKIP() << "no mount namespace here: " << report.fact("mounts");
            EXPECT_EQ(report.fact("scratch"), "16 MB, in memory");
            for (std::size_t i = 0; i < attempts.size(); ++i) {
                const int with = report.outcomes[i];
                std::printf("  %s: %s\n", attempts[i].what,
                            with == 0 ? "done" : std::strerror(with));
                if (rules || probes[i].stoppedByNamespaces) {
                    EXPECT_NE(with, 0) << attempts[i].what;
                }
            }
            // The key and the read-only file must survive both runs; the deck is checked only with
            // the rules, since its descriptor probes may change it otherwise.
            EXPECT_TRUE(metadataOf(key) == keyBefore) << "the key was changed";
            EXPECT_TRUE(metadataOf(given) == givenBefore) << "a file it reads was changed";
            if (rules) {
                EXPECT_TRUE(metadataOf(deck) == deckBefore) << "the deck was changed";
            }
            // The deck is put back between runs so the next run starts from the same state.
            restore(deck, deckBefore);
        }
        // The sealed copy the helpers are handed now: nothing written to it or its size
        // changed, whoever holds it; its mode is its own.
        EXPECT_NE(write(sealed.get(), "x", 1), 1);
        EXPECT_NE(ftruncate(sealed.get(), 0), 0);
        // Without the jail the same user can do it all: the ways are open here.
        const ChildReport free = jailedChild(profile, steps(identity, false, false), attempts);
        ASSERT_EQ(free.outcomes.size(), attempts.size());
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            // Only the first kOpenWithoutJail probes are required to succeed without the jail; the
            // rest are run for the printed record.
            if (i < kOpenWithoutJail) {
                EXPECT_EQ(free.outcomes[i], 0) << attempts[i].what << ": not open here anyway";
            }
        }
        // Everything is put back before the next identity, and the file the unjailed run may have
        // written into the real profile is removed.
        restore(key, keyBefore);
        restore(deck, deckBefore);
        restore(given, givenBefore);
        unlink((profile + "/video.mp4").c_str());
    }
}

}  // namespace
}  // namespace dw::office
