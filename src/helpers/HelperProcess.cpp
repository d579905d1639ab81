#include "helpers/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include <QFile>

#include "helpers/ApplicationLoss.h"
#include "helpers/HelperCensus.h"
#include "helpers/LiveHelpers.h"
#include "helpers/ProcessMemory.h"
#include "helpers/SpawnThread.h"
#include "helpers/StartAbort.h"
#include "protocol/DescriptorPassing.h"
#include "report/Failure.h"

extern char** environ;

namespace dw {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kSocketBuffer = 4 * 1024 * 1024;
// Often enough that a helper filling memory as fast as it can gets little past its limit.
constexpr milliseconds kMemoryCheckEvery{20};
constexpr qint64 kMegabyte = 1024 * 1024;
// How often a helper with a stall limit is looked at while a request waits on it.
constexpr milliseconds kStallCheckEvery{100};

QString garbled() {
    return QStringLiteral("The presentation application sent a reply that could not be read.");
}

[[noreturn]] void startStopped() {
    throw Failure(QStringLiteral("The conversion was stopped."), FailureKind::Stopped);
}

// Makes the helper's profile folder, recorded among the live helpers; returns the record.
int makeProfileFolder(std::string& folder) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    folder = (base / "dapplewick-office-XXXXXX").string();
    const int record = makeHelperProfile(folder);
    if (record < 0) {
        throw Failure(QStringLiteral("The presentation application could not be started: no "
                                     "temporary folder could be made (%1).")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))),
                      FailureKind::Unavailable);
    }
    return record;
}

// Our environment with the launch's entries set over it.
std::vector<std::string> helperEnvironment(const HelperLaunch& launch) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const bool replaced =
            std::any_of(launch.environment.begin(), launch.environment.end(), [&](const auto& e) {
                return text.size() > e.first.size() && text.starts_with(e.first) &&
                       text[e.first.size()] == '=';
            });
        if (!replaced)
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : launch.environment)
        entries.push_back(name + '=' + value);
    return entries;
}

// RAII for the spawn attribute and file-action objects: the child's standard input and
// output are its end of the socket, its standard error ours or nothing, and its signals
// clean, whatever the calling thread has blocked or ignored.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup(int childEnd, bool showErrors) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_adddup2(&actions, childEnd, 0);
        posix_spawn_file_actions_adddup2(&actions, childEnd, 1);
        if (!showErrors) {
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

QString deadlineDescription(milliseconds deadline) {
    const qint64 ms = deadline.count();
    const QString seconds = ms % 1000 == 0 ? QString::number(ms / 1000)
                                           : QString::number(static_cast<double>(ms) / 1000.0);
    return QStringLiteral("The presentation application did not answer within %1 seconds.")
        .arg(seconds);
}

QString stoppedDescription() {
    return QStringLiteral("The presentation application stopped unexpectedly.");
}

QString memoryDescription(qint64 limitMB) {
    return QStringLiteral("The presentation needs more memory than allowed (%1 MB).").arg(limitMB);
}

std::unique_ptr<HelperProcess> HelperProcess::start(const HelperLaunch& launch,
                                                    milliseconds deadline,
                                                    const StartAbort* abort) {
    if (abort && abort->aborted()) {
        startStopped();
    }
    std::unique_ptr<HelperProcess> helper(new HelperProcess);
    helper->chunk_.resize(1024 * 1024);
    helper->memoryLimitMB_ = launch.memoryLimitMB;
    helper->stallLimit_ = launch.stallLimit;
    helper->record_ = makeProfileFolder(helper->profile_);
    const int childEnd = helper->openSocket();
    helper->spawn(launch, childEnd);
    helper->awaitIntroduction(launch, deadline, abort);
    return helper;
}

int HelperProcess::openSocket() {
    int pair[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        throw Failure(QStringLiteral("The presentation application could not be started (%1).")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))),
                      FailureKind::Unavailable);
    }
    for (int fd : pair) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
    }
    socket_ = pair[0];
    return pair[1];
}

// The helper's program on the other end of the socket (its standard input and output), with
// a clean signal state and our environment under the launch's.
void HelperProcess::spawn(const HelperLaunch& launch, int childEnd) {
    const QByteArray program = QFile::encodeName(launch.program);
    QList<QByteArray> args{program};
    for (const QString& a : launch.arguments)
        args.append(a.toUtf8());
    args.append(QByteArrayLiteral("--profile"));
    args.append(QFile::encodeName(QString::fromStdString(profile_)));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = helperEnvironment(launch);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const SpawnSetup setup(childEnd, launch.showHelperErrors);
    int spawned = 0;
    const pid_t pid = spawnHelper(record_, [&] {
        return onSpawnThread([&] {
            pid_t child = -1;
            spawned = posix_spawn(&child, program.constData(), &setup.actions, &setup.attributes,
                                  argv.data(), envp.data());
            return spawned == 0 ? child : -1;
        });
    });
    close(childEnd);
    if (spawned != 0) {
        removeProfile();
        throw Failure(QStringLiteral("The presentation application could not be started: "
                                     "\"%1\" (%2).")
                          .arg(launch.program, QString::fromLocal8Bit(std::strerror(spawned))),
                      FailureKind::Unavailable);
    }
    pid_ = pid;
    census_ = launch.census;
    if (census_) {
        census_->started(pid);
    }
}

// Its hello (READY with its name and facts), or why it could not start. The wait also
// watches the abort, which ends the helper (receive()).
void HelperProcess::awaitIntroduction(const HelperLaunch& launch, milliseconds deadline,
                                      const StartAbort* abort) {
    abortFd_ = abort ? abort->descriptor() : -1;
    if (abort && abort->aborted()) {
        kill();
        startStopped();
    }
    const office::Message ready = request({}, deadline);
    abortFd_ = -1;
    if (ready.verb == "READY") {
        const office::HelperIntroduction introduction = office::decodeIntroduction(ready.payload);
        name_ = QString::fromStdString(introduction.name);
        for (const auto& [key, value] : introduction.facts)
            facts_.append({QString::fromStdString(key), QString::fromStdString(value)});
        facts_.append({QStringLiteral("memory"),
                       launch.memoryLimitMB > 0 ? QStringLiteral("%1 MB").arg(launch.memoryLimitMB)
                                                : QStringLiteral("no limit")});
        if (census_)
            census_->introduced(facts_);
        return;
    }
    kill();
    if (ready.verb == "FAILED") {
        // Whatever kept it from starting, no helper can serve.
        const office::FailureReply failure = office::decodeFailure(ready);
        throw Failure(QString::fromStdString(failure.description), FailureKind::Unavailable)
            .setDetail(QString::fromStdString(failure.detail));
    }
    throw ApplicationLost(garbled());
}

HelperProcess::~HelperProcess() {
    end();
}

void HelperProcess::send(std::string_view bytes, int descriptor) {
    while (!bytes.empty()) {
        const ssize_t n = descriptor >= 0
                              ? office::sendWithDescriptor(socket_, bytes, descriptor)
                              : ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            kill();
            throw ApplicationLost(stoppedDescription());
        }
        descriptor = -1;  // it went with the first bytes
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void HelperProcess::checkMemory() {
    if (memoryLimitMB_ > 0 && ownMemoryBytesOf(pid_) > memoryLimitMB_ * kMegabyte) {
        kill();
        if (name_.isEmpty()) {
            // Still starting: no presentation is to blame.
            throw ApplicationOutgrown(
                QStringLiteral("The presentation application needs more memory than "
                               "allowed (%1 MB) to start.")
                    .arg(memoryLimitMB_),
                FailureKind::Unavailable);
        }
        throw ApplicationOutgrown(memoryDescription(memoryLimitMB_));
    }
}

void HelperProcess::checkStall(std::optional<Clock::time_point>& stoppedSince) {
    if (stallLimit_ <= milliseconds(0)) {
        return;
    }
    if (!processStopped(pid_)) {
        stoppedSince.reset();
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!stoppedSince) {
        stoppedSince = now;
    }
    if (now - *stoppedSince >= stallLimit_) {
        kill();
        throw ApplicationLost(stoppedDescription());  // stopped it was, and stays
    }
}

bool HelperProcess::stalled() const {
    return !dead() && processStopped(pid_);
}

bool HelperProcess::outgrown() const {
    return memoryLimitMB_ > 0 && !dead() && ownMemoryBytesOf(pid_) > memoryLimitMB_ * kMegabyte / 2;
}

office::Message HelperProcess::request(std::string_view bytes, milliseconds deadline,
                                       int descriptor) {
    post(bytes, descriptor);
    return receive(deadline);
}

void HelperProcess::post(std::string_view bytes, int descriptor) {
    if (dead())
        throw ApplicationLost(stoppedDescription());
    send(bytes, descriptor);
}

office::Message HelperProcess::receive(milliseconds deadline) {
    if (dead())
        throw ApplicationLost(stoppedDescription());
    const auto end = Clock::now() + deadline;
    auto lastMemoryCheck = Clock::now();
    auto lastStallCheck = Clock::now();
    std::optional<Clock::time_point> stoppedSince;
    while (true) {
        if (auto message = decoder_.next()) {
            // What the request left the helper holding counts too.
            checkMemory();
            return std::move(*message);
        }
        if (decoder_.malformed()) {
            kill();
            throw ApplicationLost(garbled());
        }
        const auto now = Clock::now();
        if (now >= end) {
            missedDeadline(deadline);
        }
        auto wait = std::chrono::duration_cast<milliseconds>(end - now) + milliseconds(1);
        if (memoryLimitMB_ > 0)
            wait = std::min(wait, kMemoryCheckEvery);
        if (stallLimit_ > milliseconds(0))
            wait = std::min(wait, kStallCheckEvery);
        pollfd watched[2] = {{socket_, POLLIN, 0}, {abortFd_, POLLIN, 0}};
        const int ready = poll(watched, abortFd_ >= 0 ? 2 : 1,
                               static_cast<int>(std::min<qint64>(wait.count(), INT_MAX)));
        if (ready > 0 && watched[1].revents != 0) {
            kill();  // a start nobody waits for any more
            startStopped();
        }
        if (ready > 0) {
            readAvailable();
        } else if (ready < 0 && errno != EINTR) {
            kill();
            throw ApplicationLost(stoppedDescription());
        }
        if (Clock::now() - lastMemoryCheck >= kMemoryCheckEvery) {
            checkMemory();
            lastMemoryCheck = Clock::now();
        }
        if (Clock::now() - lastStallCheck >= kStallCheckEvery) {
            checkStall(stoppedSince);
            lastStallCheck = Clock::now();
        }
    }
}

void HelperProcess::missedDeadline(milliseconds deadline) {
    // Stopped, the helper was lost to whoever stopped it; running, it is stuck on what it was
    // asked, and a fresh one would only be stuck again.
    const bool stopped = processStopped(pid_);
    kill();
    if (stopped)
        throw ApplicationLost(deadlineDescription(deadline), FailureKind::TimedOut);
    throw Failure(deadlineDescription(deadline), FailureKind::TimedOut);
}

void HelperProcess::readAvailable() {
    // A picture goes straight into its own memory; until a header is in, no more than
    // a header is read, so that little of a picture has to be moved there after it.
    std::span<char> space;
    try {
        space = decoder_.payloadSpace();
    } catch (const std::bad_alloc&) {
        kill();  // the rest of the picture is still on its way
        throw Failure(QStringLiteral("Not enough memory for the slide picture."),
                      FailureKind::TooMuchMemory);
    }
    const bool inPlace = !space.empty();
    const std::size_t most = decoder_.pending() == 0 ? office::kMaxHeaderBytes : chunk_.size();
    const ssize_t n = inPlace ? recv(socket_, space.data(), space.size(), 0)
                              : recv(socket_, chunk_.data(), most, 0);
    if (n > 0) {
        if (inPlace) {
            decoder_.payloadFilled(static_cast<std::size_t>(n));
        } else {
            decoder_.feed(std::string_view(chunk_.data(), static_cast<std::size_t>(n)));
        }
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        kill();
        throw ApplicationLost(stoppedDescription());
    }
}

bool HelperProcess::usable() {
    if (dead())
        return false;
    reap(false);
    if (dead() || processStopped(pid_)) {
        kill();  // closes the socket and removes the profile
        return false;
    }
    pollfd p{socket_, POLLIN, 0};
    if (poll(&p, 1, 0) != 0 || decoder_.pending() > 0) {
        // Between requests a helper says nothing; anything on the socket means trouble.
        kill();
        return false;
    }
    return true;
}

void HelperProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    pid_ = -1;
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
    removeProfile();
}

void HelperProcess::reap(bool block) {
    if (pid_ <= 0)
        return;
    // Look without waiting for it first: until it is waited for, the process id stays ours,
    // so it leaves the live helpers before it can be given to another process.
    siginfo_t info{};
    int r = 0;
    do {
        info.si_pid = 0;
        r = waitid(P_PID, static_cast<id_t>(pid_), &info,
                   WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
    } while (r < 0 && errno == EINTR);
    if (r == 0 && info.si_pid == 0)
        return;  // still running
    forgetHelperProcess(record_);
    if (census_) {
        census_->ended(pid_);
    }
    if (r == 0) {
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;  // ended (or waited for by someone else)
}

void HelperProcess::removeProfile() {
    if (profile_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
    profile_.clear();
    forgetHelper(record_);
}

}  // namespace dw
