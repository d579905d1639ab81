#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "util/UniqueFd.h"

namespace dw::office {

// Open files handed from the client to its helper over their Unix socket (SCM_RIGHTS): a
// jailed helper reads the presentations it is asked to open through them.

// Sends bytes with the descriptor riding on the first of them, like send(2) otherwise: the
// number of bytes sent (the rest go with plain sends), or -1 with errno set.
ssize_t sendWithDescriptor(int socket, std::string_view bytes, int descriptor);

// Reads like read(2); descriptors that came with the bytes are appended to received. On a
// pipe, which carries none, it is read(2).
ssize_t receiveWithDescriptors(int fd, char* buffer, std::size_t size,
                               std::vector<UniqueFd>& received);

}  // namespace dw::office
