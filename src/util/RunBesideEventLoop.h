#pragma once

#include <functional>

namespace dw {

// Runs work to its end. Called from inside a running event loop (a window's), work runs on a
// thread of its own while the event loop keeps turning, so the window stays alive through a
// long encode; anywhere else (a command line, a test) it simply runs. An exception work throws
// comes out here.
void runBesideEventLoop(const std::function<void()>& work);

}  // namespace dw
