#pragma once

#include <optional>
#include <string>

namespace dw::office {

// Cuts this process off the network before LibreOffice starts: a network namespace of its
// own holds only a loopback interface that is down, so no link in a document reaches any
// address, 127.0.0.1 included, whatever LibreOffice's settings miss. Root gets the namespace
// directly; any other user through a user namespace that maps its own user and group. Call
// it while the process has one thread. Nothing when it is cut off, else why not (the system
// allows neither); LibreOffice's own settings are then all that keeps links from being
// followed.
std::optional<std::string> cutOffNetwork();

}  // namespace dw::office
