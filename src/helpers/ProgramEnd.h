#pragma once

#include <functional>

namespace dw {

// Ends the program at once, leaving nothing behind: every helper it started is killed and
// waited for and its profile folder removed (LiveHelpers.h), and the temporary file of every
// write in progress is removed (TemporaryFiles.h). Any thread may call it; threads still at
// work are stopped where they are, so only call it to end the program.
[[noreturn]] void endProgramNow(int status);

// SIGINT, SIGTERM and SIGHUP end the program through endProgramNow, with the status 128 +
// the signal's number, whatever thread happens to be busy. The handler only wakes a watcher
// thread, which does the work; signal masks stay as they were, so programs started later (the
// helpers, a file manager) inherit nothing. beforeEnd, when given, runs first on the watcher
// thread (the command line clears its progress line there). A signal that was ignored when
// the program started (nohup, a background job) stays ignored. Call once, early in main().
void endProgramOnSignals(std::function<void()> beforeEnd = {});

}  // namespace dw
