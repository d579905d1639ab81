#pragma once

#include <functional>
#include <optional>
#include <string>

#include "office/HelperChannel.h"
#include "office/OfficeBackend.h"

namespace dw::office {

// What the helper's start-up adds to its request loop.
struct ServeSettings {
    // Facts for the start-up report after the backend's own: the protections in force.
    HelperIntroduction::Facts facts;
    // Where presentations handed over as descriptors are copied to be opened (DeckHandover.h);
    // empty: they are opened where they are.
    std::string copyFolder;
    // Runs after QUIT closed the document and before DONE goes out: a client that leaves on
    // DONE must find the helper's clean-up done.
    std::function<void()> beforeQuitAnswer;
    // Why a request failed, when it failed for want of scratch space (ScratchSpace.h); asked
    // before each request too, to forget what came before.
    std::function<std::optional<std::string>()> scratchExhausted;
};

// The helper's request loop: READY, then one reply per request until QUIT, end of input or a
// stream that cannot be read. Returns the process exit status. OPEN takes the descriptor
// that came with it, if any.
int serveProtocol(const ProtocolChannel& channel, OfficeBackend& backend,
                  const ServeSettings& settings);

}  // namespace dw::office
