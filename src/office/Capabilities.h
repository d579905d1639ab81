#pragma once

#include <optional>
#include <string>

namespace dw::office {

// Gives up every capability for good: the effective, permitted, inheritable and ambient sets,
// and the bounding set where the process may change it, with the secure bits locked so that
// being user 0 grants nothing again. Root in a container keeps no power over the machine's
// files, processes or devices; a user in a namespace of its own keeps none over that
// namespace. Call it once the namespaces are made. Nothing when the process holds no
// capability any more, else why it still does.
std::optional<std::string> dropCapabilities();

}  // namespace dw::office
