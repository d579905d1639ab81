/*
 * Marks helper profile folders with an exclusive flock on a lock file inside them, and sweeps away
 * folders whose lock can be taken, because the kernel drops a lock when its holder's process ends.
 * A claim creates the file under a temporary name, locks it, then renames it into place. A sweep
 * lists the parent, checks the owner's uid and the file type through descriptors opened without
 * following links, and tries the lock without blocking.
 */
#include "helpers/ProfileOwnership.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace dw {
namespace {

constexpr std::string_view kProfilePrefix = "dapplewick-office-";
constexpr const char* kOwnerFile = "owner.lock";
constexpr const char* kOwnerFileBeingMade = "owner.lock.new";

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

// True when folder (a name in parent) is this user's, holds an owner's lock file, and that
// lock could be taken: its owner has gone. The lock is held by owner on return.
bool ownerGone(int parent, const char* folder, UniqueFd& owner) {
    // O_NOFOLLOW refuses a symbolic link in place of the folder, and the uid check uses the opened
    // descriptor rather than the name.
    const UniqueFd dir(openat(parent, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!dir.valid() || fstat(dir.get(), &info) != 0 || info.st_uid != geteuid())
        return false;
    owner.reset(openat(dir.get(), kOwnerFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!owner.valid() || fstat(owner.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Succeeds only when no live owner holds the lock; owner keeps holding it, so the caller
    // removes the folder while the lock is still taken.
    return flock(owner.get(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

UniqueFd claimProfileFolder(const std::string& folder) {
    const std::string making = folder + '/' + kOwnerFileBeingMade;
    // O_EXCL fails when a file of that name already exists, so two claims of one folder cannot
    // share a lock file.
    UniqueFd lock(open(making.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.valid())
        return {};
    if (flock(lock.get(), LOCK_EX) != 0 ||
        rename(making.c_str(), (folder + '/' + kOwnerFile).c_str()) != 0) {
        unlink(making.c_str());
        return {};
    }
    return lock;
}

void sweepAbandonedFolders(const std::string& parent, std::string_view prefix) {
    const std::unique_ptr<DIR, DirectoryCloser> listing(opendir(parent.c_str()));
    if (!listing)
        return;
    const int parentFd = dirfd(listing.get());
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix) || entry->d_type == DT_LNK)
            continue;
        UniqueFd owner;
        if (!ownerGone(parentFd, entry->d_name, owner))
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(parent) / entry->d_name, ignored);
    }
}

void sweepAbandonedProfiles(const std::string& parent) {
    sweepAbandonedFolders(parent, kProfilePrefix);
}

}  // namespace dw
