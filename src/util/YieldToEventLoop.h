#pragma once

namespace dw {

// One turn of the event loop, so a window stays responsive during a long loop (the do-events
// yield). Does nothing where there is no application object, as in a command-line worker.
void yieldToEventLoop();

}  // namespace dw
