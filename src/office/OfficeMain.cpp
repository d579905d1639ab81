// dapplewick-office: the presentation application as a helper process. Serves the protocol of
// OfficeProtocol.h on standard input and output with LibreOffice behind it.
#include <unistd.h>

#include <cstdio>

#include "office/HelperChannel.h"
#include "office/LibreOfficeBackend.h"
#include "office/NetworkIsolation.h"
#include "office/ServeProtocol.h"

int main(int argc, char** argv) {
    using namespace dw::office;
    endWithParent();
    // Before any thread starts: a document's links must reach nothing.
    cutOffNetwork();
    const ProtocolChannel channel = takeProtocolChannel();
    ProfileFolder profile(profileArgument(argc, argv));
    profile.removeOnSignals();

    int status = 0;
    try {
        LibreOfficeBackend backend(LibreOfficeBackend::findProgramFolder(), profile.path());
        // LibreOffice installs signal handlers of its own; ours must win for the folder to go.
        profile.removeOnSignals();
        status = serveProtocol(channel, backend, [&] { profile.remove(); });
    } catch (const BackendFailure& failure) {
        writeAll(channel.out, encodeWithText("FAILED", failure.what()));
        status = 1;
    }
    profile.remove();
    // LibreOffice's shutdown adds nothing for a throw-away profile and can hang; leave now.
    std::fflush(nullptr);
    _exit(status);
}
