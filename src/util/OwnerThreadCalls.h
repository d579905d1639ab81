#pragma once

#include <functional>
#include <memory>

class QObject;

namespace dw {

// Work handed from a worker thread to the thread an object lives on (the window's), waited
// for, and given up when the worker is told to stop. The worker never turns that thread's event
// loop: the work waits its turn in the loop that thread runs anyway.
class OwnerThreadCalls {
  public:
    explicit OwnerThreadCalls(QObject* owner);
    ~OwnerThreadCalls();
    OwnerThreadCalls(const OwnerThreadCalls&) = delete;
    OwnerThreadCalls& operator=(const OwnerThreadCalls&) = delete;

    // Runs work on the owner's thread (at once when called there) and returns when it has run:
    // true, or false when stopAll() came first (the work then runs only if it had begun, and
    // must own what it uses). After stopAll() it returns false at once.
    bool call(std::function<void()> work);

    // Wakes every call() waiting, and refuses those to come. Any thread.
    void stopAll();

  private:
    struct State;
    QObject* owner_;
    std::shared_ptr<State> state_;
};

}  // namespace dw
