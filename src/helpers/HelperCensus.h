#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>
#include <utility>

#include <QList>
#include <QString>

namespace dw {

// The helper processes of one pool that run now, whoever holds them, and how many of them are
// stopped (SIGSTOP, a debugger) and so answer nothing: what a service tells its readiness by.
// A helper is counted from its start until it has ended and is about to be waited for, so
// its process number is still its own whenever it is looked at. Any thread.
class HelperCensus {
  public:
    void started(pid_t pid);
    void ended(pid_t pid);

    struct Count {
        int running = 0;
        int stalled = 0;
    };
    Count count() const;

    // What the latest helper to start said of itself (how it renders, the walls of its jail).
    using Facts = QList<std::pair<QString, QString>>;
    void introduced(const Facts& facts);
    Facts facts() const;

  private:
    mutable std::mutex mutex_;
    std::set<pid_t> running_;
    Facts facts_;
};

}  // namespace dw
