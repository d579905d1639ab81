#pragma once

#include "office/HelperChannel.h"
#include "office/OfficeBackend.h"

namespace dw::office {

// The helper's request loop: READY, then one reply per request until QUIT, end of input or a
// stream that cannot be read. Returns the process exit status.
int ServeProtocol(const ProtocolChannel& channel, OfficeBackend& backend);

}  // namespace dw::office
