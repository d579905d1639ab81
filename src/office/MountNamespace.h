#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dw::office {

// A view of the file system of the helper's own, built the way container sandboxes build
// theirs, in a mount namespace (inside the user namespace the helper already has, so no
// privilege is needed): every mount read-only, without set-user-ID programs or devices; the
// folders of people (home folders, root's, the temporary folders, /run/user, /dev/shm) replaced
// by empty ones, but for what the helper reads there; and one writable folder, a file system
// in memory of bounded size, the helper's scratch space. Changing any other file's mode,
// owner or times then fails with EROFS, whatever other rules are in force, and what lies in
// the user's folders cannot be read even without Landlock.
struct FileSystemView {
    // Kept readable where they are, also beneath a hidden folder.
    std::vector<std::string> readable;
    // The one writable folder, made empty.
    std::string scratch;
    // Its size; 0: the system's default for such a file system (half the memory).
    std::uint64_t scratchBytes = 0;
    // Replaced by empty folders.
    std::vector<std::string> hidden;
};

// The folders of people on this system: home folders, the temporary folders and the
// user's runtime folder, with $HOME and $TMPDIR wherever they are.
std::vector<std::string> peoplesFolders();

// Moves the calling process into a mount namespace with the view. Call it while the process
// has one thread and still holds its capabilities; it changes the working folder to the
// scratch folder. Nothing when the view is in force, else why not (nothing is changed then).
// leftWritable: mounts that refused to be made read-only (none on the systems seen so far).
std::optional<std::string> enterFileSystemView(const FileSystemView& view,
                                               std::vector<std::string>* leftWritable = nullptr);

}  // namespace dw::office
