#pragma once

#include <string>
#include <string_view>

namespace dw::office {

// The helper's side of its process set-up.
//
// takeProtocolChannel moves the protocol (standard input and output, one socket or two pipes)
// to private descriptors that no child of the helper inherits, and points descriptor 0 at
// /dev/null and 1 at standard error: LibreOffice prints to standard output now and then, and
// a stray line must never land inside a reply.
struct ProtocolChannel {
    int in = -1;
    int out = -1;
};
ProtocolChannel takeProtocolChannel();

// Ends the helper when its parent goes, even while it is stopped: the parent-death signal
// (SIGKILL), checked against a parent that died before it was set.
void endWithParent();

// The private profile folder: the one named by "--profile DIR" (made by the client, which
// also removes it after the helper ended) or a new one under the temporary folder. It is
// removed when the helper ends by QUIT, end of input or a termination signal.
class ProfileFolder {
  public:
    explicit ProfileFolder(const std::string& given);
    ~ProfileFolder();
    ProfileFolder(const ProfileFolder&) = delete;
    ProfileFolder& operator=(const ProfileFolder&) = delete;

    const std::string& path() const { return path_; }
    // Termination signals remove the folder and end the process at once.
    void removeOnSignals();
    void remove();

  private:
    std::string path_;
};

// Reads "--profile DIR" from the command line; "" when absent.
std::string profileArgument(int argc, char** argv);

// Writes all bytes; false when the peer has gone.
bool writeAll(int fd, std::string_view bytes);

}  // namespace dw::office
