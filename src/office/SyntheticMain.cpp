// dapplewick-office-synthetic: the helper protocol over made-up decks, for tests of the
// engine's paths without LibreOffice.
#include <unistd.h>

#include "office/HelperChannel.h"
#include "office/ServeProtocol.h"
#include "office/SyntheticBackend.h"

int main(int argc, char** argv) {
    using namespace dw::office;
    endWithParent();
    const ProtocolChannel channel = takeProtocolChannel();
    ProfileFolder profile(profileArgument(argc, argv));
    profile.removeOnSignals();
    SyntheticBackend backend;
    const int status = serveProtocol(channel, backend, [&] { profile.remove(); });
    profile.remove();
    _exit(status);
}
