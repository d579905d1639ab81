#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/OfficeProtocol.h"

namespace dw::office {

// The protections of a helper that parses documents it cannot trust, set up step by step as
// the helper starts, each recorded as a fact of its start-up report:
//   no-new-privileges  no program it could start gains rights (set-user-ID and the like)
//   network            a network namespace of its own, with no way out
//   mounts             a view of the file system of its own: all read-only, the folders of
//                      people hidden, the profile its one writable folder (MountNamespace.h)
//   scratch            the profile, bounded to the helper's share of memory (ScratchSpace.h)
//   capabilities       none, also for root (Capabilities.h)
//   filesystem         Landlock: it reads the system's and LibreOffice's folders, fonts and
//                      its own program folder, and reads and writes its profile folder only;
//                      from Landlock ABI 6 on it signals no process outside itself
//   syscalls           a seccomp filter (SyscallFilter.h)
// A protection the system does not offer is reported as "not available, because ..." and
// the helper carries on without it. DW_OFFICE_JAIL=off leaves out the file and system-call
// rules, for telling whether they are what stops a deck, and for measuring what they cost;
// the namespaces stay, as they change nothing a deck may do.
class HelperJail {
  public:
    using Facts = HelperIntroduction::Facts;

    HelperJail();

    // First of all, while the process has one thread.
    void forbidNewPrivileges();
    void cutOffNetwork();
    // After cutOffNetwork, whose user namespace gives the right to mount: the helper's own
    // view of the file system, with the profile folder (made empty) as its bounded scratch
    // space. readable: what it reads beneath the folders hidden, besides the system's own.
    void isolateFiles(const std::string& profileFolder, const std::vector<std::string>& readable);
    // Once the namespaces are made, which takes capabilities.
    void dropCapabilities();
    // Before any thread starts: the kernel restricts only the thread that asks and the
    // threads it starts afterwards, and LibreOffice starts threads as it starts.
    // readable: folders (or files) the helper reads besides the system's own.
    void lockFiles(const std::string& profileFolder, const std::vector<std::string>& readable);
    // Once start-up is over; it holds for every thread.
    void filterSystemCalls();

    // Whether the Landlock rules are in force: the documents then come as descriptors.
    bool filesLocked() const { return filesLocked_; }
    // Where handed-over documents are copied for LibreOffice: a folder of the profile (the
    // client hands over a sealed copy, never the user's file, so there is no path to open).
    std::string documentCopyFolder(const std::string& profileFolder) const {
        return profileFolder + "/documents";
    }
    const Facts& facts() const { return facts_; }

  private:
    void record(const std::string& key, const std::string& inForce,
                const std::optional<std::string>& whyNot);
    void recordOff(const std::string& key);

    bool enabled_ = true;
    bool filesLocked_ = false;
    Facts facts_;
};

// The folder the running program is in.
std::string programFolderOfThisProcess();

}  // namespace dw::office
