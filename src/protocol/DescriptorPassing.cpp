/*
 * Wraps sendmsg and recvmsg so that one open descriptor travels with a message as SCM_RIGHTS
 * ancillary data. The receiving side hands every descriptor it gets to the caller as a UniqueFd.
 */
#include "protocol/DescriptorPassing.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dw::office {
namespace {

// Room for the one descriptor a message carries, and a few a confused peer might add (the
// kernel closes those that do not fit).
constexpr std::size_t kMostDescriptors = 4;

}  // namespace

ssize_t sendWithDescriptor(int socket, std::string_view bytes, int descriptor) {
    iovec data{const_cast<char*>(bytes.data()), bytes.size()};
    // The control buffers are aligned for cmsghdr and sized with CMSG_SPACE, so the CMSG macros
    // can address both the header and its data.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    // With MSG_NOSIGNAL, a closed peer gives an EPIPE error instead of a SIGPIPE that would end
    // the process.
    return sendmsg(socket, &message, MSG_NOSIGNAL);
}

ssize_t receiveWithDescriptors(int fd, char* buffer, std::size_t size,
                               std::vector<UniqueFd>& received) {
    iovec data{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec as they arrive, so none of them
    // leaks into a child started later.
    const ssize_t n = recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == ENOTSOCK)
        return read(fd, buffer, size);
    if (n < 0)
        return n;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // The data length after the header, divided by sizeof(int), is how many descriptors this
        // header carries.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            received.emplace_back(descriptor);
        }
    }
    return n;
}

}  // namespace dw::office
