// dapplewick-office-synthetic: the helper protocol over made-up decks, for tests of the
// engine's paths without LibreOffice.
#include <unistd.h>

#include "office/HelperChannel.h"
#include "office/HelperJail.h"
#include "office/ScratchSpace.h"
#include "office/ServeProtocol.h"
#include "office/SyntheticBackend.h"
#include "office/SyntheticFate.h"

int main(int argc, char** argv) {
    using namespace dw::office;
    endWithParent();
    const SyntheticFate fate = takeSyntheticFate();
    if (fate.when == SyntheticFate::When::AtStart)
        fate.meet();
    // The LibreOffice helper's protections, in its order, so that the engine's tests meet them.
    HelperJail jail;
    jail.forbidNewPrivileges();
    jail.cutOffNetwork();
    const ProtocolChannel channel = takeProtocolChannel();
    ProfileFolder profile(profileArgument(argc, argv));
    jail.isolateFiles(profile.path(), {programFolderOfThisProcess()});
    jail.dropCapabilities();
    jail.lockFiles(profile.path(), {});
    ScratchSpace::watch(profile.path());
    profile.removeOnSignals();
    jail.filterSystemCalls();
    SyntheticBackend backend(fate);
    const std::string copies = jail.documentCopyFolder(profile.path());
    const int status = serveProtocol(channel, backend,
                                     {jail.facts(), copies, [&] { profile.remove(); },
                                      scratchExhaustion(ScratchSpace::limitBytes())});
    profile.remove();
    _exit(status);
}
