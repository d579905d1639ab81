#pragma once

#include <functional>

#include "office/HelperChannel.h"
#include "office/OfficeBackend.h"

namespace dw::office {

// The helper's request loop: READY, then one reply per request until QUIT, end of input or a
// stream that cannot be read. Returns the process exit status. beforeQuitAnswer runs after
// QUIT closed the document and before DONE goes out: a client that leaves on DONE must find
// the helper's clean-up done.
int serveProtocol(const ProtocolChannel& channel, OfficeBackend& backend,
                  const std::function<void()>& beforeQuitAnswer = {});

}  // namespace dw::office
