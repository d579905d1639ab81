#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "protocol/OfficeProtocol.h"

namespace dw {

class HelperCensus;
class StartAbort;

struct HelperLaunch {
    QString program;
    QStringList arguments;
    bool showHelperErrors = false;  // the helper's standard error to ours instead of /dev/null
    // Set in the helper's environment, over what it inherits from ours.
    std::vector<std::pair<std::string, std::string>> environment;
    // The most memory of its own the helper may use (ProcessMemory.h), in MB; 0: no limit.
    qint64 memoryLimitMB = 0;
    // A helper found stopped (SIGSTOP, a debugger) this long while a request waits on it is
    // taken for lost at once, not at the request's deadline; 0: only at the deadline.
    std::chrono::milliseconds stallLimit{0};
    // Where the helper is counted while it runs (HelperCensus.h); none: nowhere.
    std::shared_ptr<HelperCensus> census;
};

// One running helper process (dapplewick-office or its synthetic twin) and the socket its
// standard input and output are joined to.
//
// The helper gets a private profile folder made here and removed here once the helper has
// ended, however it ended. Both are recorded among the live helpers (LiveHelpers.h) while they
// exist, so that a program interrupted by a signal ends them too. The helper ends itself when its
// parent dies (a parent-death signal, which Linux ties to the thread that started it; helpers are
// started from a thread that lives as long as the program, SpawnThread.h). Everything is per
// object: several threads may each run their own helpers at the same time.
//
// The memory the helper holds of its own is watched while it works on a request (every 20 ms,
// and when its answer has come): a helper that grows past its limit is killed and the request
// fails with memoryDescription(). Its facts end with "memory" (the limit).
class HelperProcess {
  public:
    // Starts the helper and waits for its READY. Throws Failure when it cannot start, says why
    // it cannot serve or does not answer in time; ApplicationLost when it dies or was stopped,
    // ApplicationOutgrown when it needs more memory than allowed (ApplicationLoss.h). With
    // abort, a start aborted before or while it waits ends the helper and throws Failure
    // (FailureKind::Stopped) at once.
    static std::unique_ptr<HelperProcess> start(const HelperLaunch& launch,
                                                std::chrono::milliseconds deadline,
                                                const StartAbort* abort = nullptr);
    // Ends these helpers together: each is asked to quit (a stopped one is killed), all are
    // waited for with one deadline, and those still running then are killed.
    static void endAll(std::vector<std::unique_ptr<HelperProcess>> helpers);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Sends one request and returns the reply (FAILED replies included). When the helper dies,
    // is found stopped at the deadline, or sends something unreadable, it is killed and
    // ApplicationLost is thrown with a description of that; when it outgrows its memory limit,
    // ApplicationOutgrown; when it is still at work at the deadline (stuck on the request),
    // Failure. The object is then dead. A descriptor given goes with the request (an open
    // presentation for OPEN).
    office::Message request(std::string_view bytes, std::chrono::milliseconds deadline,
                            int descriptor = -1);
    // The two halves of request(), for requests sent ahead of their replies: the helper
    // answers requests in the order they came, one reply each.
    void post(std::string_view bytes, int descriptor = -1);
    office::Message receive(std::chrono::milliseconds deadline);

    // Alive, not stopped, and nothing unexpected waiting on its socket.
    bool usable();
    // Stopped (SIGSTOP, a debugger): it answers nothing until it is continued.
    bool stalled() const;
    // Holds more than half its memory limit: better replaced than kept for the next document,
    // which would be blamed for what the documents before it left behind.
    bool outgrown() const;
    bool dead() const { return pid_ <= 0; }

    // Kills the helper now and cleans up after it.
    void kill();

    // What the helper said its name is (the application's default property).
    const QString& name() const { return name_; }
    // The facts the helper reported at start-up ("render" → "fast", ...), in its order.
    const QList<std::pair<QString, QString>>& facts() const { return facts_; }
    pid_t pid() const { return pid_; }
    const std::string& profileFolder() const { return profile_; }

    // Documents opened by this helper (the pool recycles after a number of them).
    int documents = 0;

  private:
    HelperProcess() = default;
    // start()'s steps: the socket (our end kept, the child's returned), the process, its hello.
    int openSocket();
    void spawn(const HelperLaunch& launch, int childEnd);
    void awaitIntroduction(const HelperLaunch& launch, std::chrono::milliseconds deadline,
                           const StartAbort* abort);
    void end();
    // receive()'s steps.
    [[noreturn]] void missedDeadline(std::chrono::milliseconds deadline);
    void readAvailable();
    // endAll's steps, for helpers that may be this one alone.
    static void endTogether(const std::vector<HelperProcess*>& helpers);
    // QUIT sent, or the helper killed when it cannot read it (stopped, its socket gone).
    void askToQuit();
    // Reads and drops what it still sends (so that it never blocks writing instead of
    // reading its QUIT), and reaps it if it has ended.
    void drainAndReap();
    void reap(bool block);
    void removeProfile();
    void send(std::string_view bytes, int descriptor);
    void checkMemory();
    // Throws ApplicationLost once the helper has been found stopped for the stall limit.
    void checkStall(std::optional<std::chrono::steady_clock::time_point>& stoppedSince);

    pid_t pid_ = -1;
    int socket_ = -1;
    int record_ = -1;   // among the live helpers (LiveHelpers.h)
    int abortFd_ = -1;  // while it starts: readable once the start is aborted
    std::string profile_;
    qint64 memoryLimitMB_ = 0;
    std::chrono::milliseconds stallLimit_{0};
    std::shared_ptr<HelperCensus> census_;
    QString name_;
    QList<std::pair<QString, QString>> facts_;
    office::MessageDecoder decoder_;
    std::vector<char> chunk_;
};

// "The presentation application did not answer within 120 seconds."
QString deadlineDescription(std::chrono::milliseconds deadline);
QString stoppedDescription();
// "The presentation needs more memory than allowed (4096 MB)."
QString memoryDescription(qint64 limitMB);

}  // namespace dw
