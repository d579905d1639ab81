#include "office/HelperJail.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "office/Capabilities.h"
#include "office/Landlock.h"
#include "office/MountNamespace.h"
#include "office/NetworkIsolation.h"
#include "office/ScratchSpace.h"
#include "office/SyscallFilter.h"

namespace dw::office {
namespace {

constexpr const char* kJailSwitch = "DW_OFFICE_JAIL";
constexpr const char* kMountsSwitch = "DW_OFFICE_MOUNTS";

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : fallback;
}

// What every helper reads, wherever it is: the system's libraries, the parts of its
// configuration LibreOffice reads, the fonts (the system's and the user's, with fontconfig's
// caches), /proc/self and a few devices.
std::vector<std::string> systemReadableFolders() {
    const std::string home = environmentOr("HOME", "");
    const std::string data = environmentOr("XDG_DATA_HOME", home + "/.local/share");
    const std::string config = environmentOr("XDG_CONFIG_HOME", home + "/.config");
    const std::string cache = environmentOr("XDG_CACHE_HOME", home + "/.cache");
    std::vector<std::string> folders = {
        "/usr",
        // Of /etc only what LibreOffice was seen to read (and the few files of the same kind
        // its libraries ask for), never the rest: /etc/shadow and the like are readable by a
        // root that has given up its capabilities.
        "/etc/fonts",
        "/etc/libreoffice",
        "/etc/ld.so.cache",
        "/etc/localtime",
        "/etc/timezone",
        "/etc/nsswitch.conf",
        "/etc/passwd",
        "/etc/group",
        "/etc/papersize",
        "/lib",
        "/lib32",
        "/lib64",
        "/libx32",
        // fontconfig's system cache; the system's fonts are under /usr
        "/var/cache/fontconfig",
        // the process itself, the number of processors, randomness
        "/proc/self",
        "/sys/devices/system/cpu",
        "/dev/urandom",
        "/dev/random",
    };
    if (!home.empty()) {
        // The user's own fonts, as fontconfig finds them, so that slides look as they do in
        // the user's LibreOffice.
        for (const std::string& path :
             {data + "/fonts", home + "/.fonts", config + "/fontconfig", home + "/.fonts.conf",
              home + "/.fonts.conf.d", cache + "/fontconfig", home + "/.fontconfig"}) {
            folders.push_back(path);
        }
    }
    return folders;
}

}  // namespace

HelperJail::HelperJail() {
    // Only the documented word lifts the rules: a stray value ("0", "no", a typo) keeps them.
    const char* jail = std::getenv(kJailSwitch);
    enabled_ = !(jail && std::strcmp(jail, "off") == 0);
}

void HelperJail::record(const std::string& key, const std::string& inForce,
                        const std::optional<std::string>& whyNot) {
    facts_.emplace_back(key, whyNot ? "not available, because " + *whyNot : inForce);
}

void HelperJail::recordOff(const std::string& key) {
    facts_.emplace_back(key, std::string("off (") + kJailSwitch + "=off)");
}

void HelperJail::forbidNewPrivileges() {
    std::optional<std::string> whyNot;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        whyNot = std::string("the kernel refused it (") + std::strerror(errno) + ")";
    record("no-new-privileges", "yes", whyNot);
}

void HelperJail::cutOffNetwork() {
    record("network", "own namespace", office::cutOffNetwork());
}

void HelperJail::isolateFiles(const std::string& profileFolder,
                              const std::vector<std::string>& readable) {
    FileSystemView view;
    view.readable = systemReadableFolders();
    view.readable.insert(view.readable.end(), readable.begin(), readable.end());
    view.scratch = profileFolder;
    view.scratchBytes = ScratchSpace::limitBytes();
    view.hidden = peoplesFolders();
    std::optional<std::string> whyNot;
    const char* mounts = std::getenv(kMountsSwitch);
    if (mounts && std::strcmp(mounts, "off") == 0) {
        facts_.emplace_back("mounts", std::string("off (") + kMountsSwitch + "=off)");
        whyNot = "off";
    } else {
        std::vector<std::string> leftWritable;
        whyNot = enterFileSystemView(view, &leftWritable);
        std::string inForce = "own namespace, read-only";
        for (const std::string& point : leftWritable)
            inForce += (point == leftWritable.front() ? "; left writable: " : ", ") + point;
        record("mounts", inForce, whyNot);
    }

    const std::uint64_t megabytes = view.scratchBytes / (1024 * 1024);
    if (view.scratchBytes == 0) {
        facts_.emplace_back("scratch", "no limit");
        return;
    }
    const std::optional<std::string> fileSizeWhyNot =
        ScratchSpace::limitFileSize(view.scratchBytes);
    if (fileSizeWhyNot && whyNot) {
        record("scratch", "", fileSizeWhyNot);
    } else {
        facts_.emplace_back("scratch", std::to_string(megabytes) + " MB" +
                                           (whyNot ? ", each file" : ", in memory"));
    }
}

void HelperJail::dropCapabilities() {
    record("capabilities", "none", office::dropCapabilities());
}

void HelperJail::lockFiles(const std::string& profileFolder,
                           const std::vector<std::string>& readable) {
    if (!enabled_) {
        recordOff("filesystem");
        return;
    }
    std::vector<PathRule> rules;
    for (const std::string& path : systemReadableFolders())
        rules.push_back({path, PathAccess::Read});
    for (const std::string& path : readable)
        rules.push_back({path, PathAccess::Read});
    rules.push_back({"/dev/null", PathAccess::ReadWrite});
    rules.push_back({profileFolder, PathAccess::ReadWrite});
    const std::optional<std::string> whyNot = restrictPaths(rules);
    filesLocked_ = !whyNot;
    record("filesystem", "landlock ABI " + std::to_string(landlockAbi()), whyNot);
}

void HelperJail::filterSystemCalls() {
    if (!enabled_) {
        recordOff("syscalls");
        return;
    }
    record("syscalls", "seccomp filter", refuseUnneededSystemCalls());
}

std::string programFolderOfThisProcess() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

}  // namespace dw::office
