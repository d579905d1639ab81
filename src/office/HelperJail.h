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
//   capabilities       none, also for root (Capabilities.h)
//   filesystem         Landlock: it reads the system's and LibreOffice's folders, fonts and
//                      its own program folder, and reads and writes its profile folder only;
//                      from Landlock ABI 6 on it signals no process outside itself
//   syscalls           a seccomp filter (SyscallFilter.h)
// A protection the system does not offer is reported as "not available, because ..." and
// the helper carries on without it. DW_OFFICE_JAIL=off leaves out the file and system-call
// rules, for telling whether they are what stops a deck, and for measuring what they cost.
class HelperJail {
  public:
    using Facts = HelperIntroduction::Facts;

    HelperJail();

    // First of all, while the process has one thread.
    void forbidNewPrivileges();
    void cutOffNetwork();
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
    // Where handed-over documents are copied for LibreOffice: a folder of the profile while
    // the files are locked, else none (documents are opened where they are).
    std::string documentCopyFolder(const std::string& profileFolder) const {
        return filesLocked_ ? profileFolder + "/documents" : std::string();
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
