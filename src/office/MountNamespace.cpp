#include "office/MountNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/UniqueFd.h"

namespace dw::office {
namespace {

namespace fs = std::filesystem;

std::string systemError(const std::string& what, int error) {
    return what + " (" + std::strerror(error) + ")";
}

// Whether path is folder or lies beneath it; both absolute and normalised.
bool beneath(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return true;
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

std::string normalised(const std::string& path) {
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The paths that name it: as given and with every symbolic link followed.
std::vector<std::string> namesOf(const std::string& path) {
    std::vector<std::string> names = {normalised(path)};
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (!ec && real.string() != names.front())
        names.push_back(real.string());
    return names;
}

// The outermost of the folders that exist, never one that holds the system itself (a
// service's HOME may be /).
std::vector<std::string> foldersToHide(const std::vector<std::string>& hidden) {
    std::vector<std::string> folders;
    for (const std::string& given : hidden) {
        std::error_code ec;
        const std::string real = fs::canonical(given, ec).string();
        if (ec || !fs::is_directory(real, ec) || beneath("/usr", real) || beneath("/etc", real))
            continue;
        folders.push_back(real);
    }
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> outermost;
    for (const std::string& folder : folders) {
        if (outermost.empty() || !beneath(folder, outermost.back()))
            outermost.push_back(folder);
    }
    return outermost;
}

bool hiddenPath(const std::string& path, const std::vector<std::string>& hidden) {
    return std::any_of(hidden.begin(), hidden.end(),
                       [&](const std::string& folder) { return beneath(path, folder); });
}

// What is to be seen again beneath a hidden folder: opened before it is hidden.
struct Kept {
    std::string target;
    UniqueFd source;
    bool folder = false;
};

std::vector<Kept> keptBeneath(const std::vector<std::string>& readable,
                              const std::vector<std::string>& hidden) {
    std::vector<std::pair<std::string, std::string>> targets;  // where, what
    for (const std::string& path : readable) {
        for (const std::string& name : namesOf(path)) {
            if (hiddenPath(name, hidden))
                targets.emplace_back(name, path);
        }
    }
    std::sort(targets.begin(), targets.end());
    std::vector<Kept> kept;
    for (const auto& [target, path] : targets) {
        if (!kept.empty() && beneath(target, kept.back().target))
            continue;  // seen through the folder that holds it
        UniqueFd source(open(path.c_str(), O_PATH | O_CLOEXEC));
        struct stat info {};
        if (!source.valid() || fstat(source.get(), &info) != 0)
            continue;
        kept.push_back({target, std::move(source), S_ISDIR(info.st_mode)});
    }
    return kept;
}

// The mounts made so far, taken away again if the view cannot be finished.
class Mounts {
  public:
    ~Mounts() {
        if (keep_)
            return;
        for (auto at = made_.rbegin(); at != made_.rend(); ++at)
            umount2(at->c_str(), MNT_DETACH);
    }
    bool mount(const char* source, const std::string& target, const char* type, unsigned long flags,
               const std::string& options = {}) {
        if (::mount(source, target.c_str(), type, flags,
                    options.empty() ? nullptr : options.c_str()) != 0) {
            return false;
        }
        made_.push_back(target);
        return true;
    }
    void keep() { keep_ = true; }

  private:
    std::vector<std::string> made_;
    bool keep_ = false;
};

bool makeFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// A folder or an empty file at target, on the empty folder that hides it, to bind onto.
bool makeMountPoint(const std::string& target, bool folder) {
    if (folder)
        return makeFolders(target);
    if (!makeFolders(fs::path(target).parent_path().string()))
        return false;
    const UniqueFd file(open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0444));
    return file.valid() || errno == EEXIST;
}

std::optional<std::string> hideAndKeep(Mounts& mounts, const std::vector<std::string>& hidden,
                                       std::vector<Kept>& kept) {
    for (const std::string& folder : hidden) {
        if (!mounts.mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                          "mode=0755,size=1m,nr_inodes=4096")) {
            return systemError("\"" + folder + "\" could not be hidden", errno);
        }
    }
    for (const Kept& k : kept) {
        const std::string source = "/proc/self/fd/" + std::to_string(k.source.get());
        if (!makeMountPoint(k.target, k.folder) ||
            !mounts.mount(source.c_str(), k.target, nullptr, MS_BIND | MS_REC)) {
            return systemError("\"" + k.target + "\" could not be kept readable", errno);
        }
    }
    return std::nullopt;
}

std::optional<std::string> makeScratch(Mounts& mounts, const FileSystemView& view) {
    std::string options = "mode=0700,nr_inodes=65536";
    if (view.scratchBytes > 0)
        options += ",size=" + std::to_string(view.scratchBytes);
    if (!makeFolders(view.scratch) ||
        !mounts.mount("tmpfs", view.scratch, "tmpfs", MS_NOSUID | MS_NODEV, options)) {
        return systemError("the scratch folder could not be made", errno);
    }
    return std::nullopt;
}

// /proc/self/mountinfo's fifth field, with its \ooo escapes undone.
std::vector<std::string> mountPoints() {
    std::ifstream info("/proc/self/mountinfo");
    std::vector<std::string> points;
    for (std::string line; std::getline(info, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) {
        }
        std::string point;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size()) {
                point += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                point += field[i];
            }
        }
        points.push_back(point);
    }
    return points;
}

// The flags a remount must keep: in a user namespace those set outside cannot be cleared.
unsigned long flagsKept(const struct statvfs& info) {
    unsigned long flags = 0;
    const std::pair<unsigned long, unsigned long> pairs[] = {{ST_NOEXEC, MS_NOEXEC},
                                                             {ST_NOATIME, MS_NOATIME},
                                                             {ST_NODIRATIME, MS_NODIRATIME},
                                                             {ST_RELATIME, MS_RELATIME},
                                                             {ST_SYNCHRONOUS, MS_SYNCHRONOUS}};
    for (const auto& [state, flag] : pairs) {
        if (info.f_flag & state)
            flags |= flag;
    }
    return flags;
}

int remountReadOnly(const std::string& point) {
    struct statvfs info {};
    if (statvfs(point.c_str(), &info) != 0)
        return errno;
    const unsigned long flags =
        MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV | flagsKept(info);
    return mount(nullptr, point.c_str(), nullptr, flags, nullptr) == 0 ? 0 : errno;
}

// Every mount read-only but the scratch folder, /dev (its devices are read and written) and
// /proc (the process's own files). The root first: without it there is no view. Those that
// refuse are named in leftWritable.
std::optional<std::string> makeReadOnly(const std::string& scratch,
                                        std::vector<std::string>& leftWritable) {
    if (const int error = remountReadOnly("/"))
        return systemError("the root folder could not be made read-only", error);
    std::vector<std::string> points = mountPoints();
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (const std::string& point : points) {
        if (point == "/" || point == "/dev" || beneath(point, "/proc") || beneath(point, scratch))
            continue;
        // A mount beneath a hidden folder is out of sight (ENOENT), or its path now names a
        // folder of the empty one (EINVAL): nothing to do.
        const int error = remountReadOnly(point);
        if (error != 0 && error != ENOENT && error != EINVAL && error != EACCES)
            leftWritable.push_back(point);
    }
    return std::nullopt;
}

std::string environmentFolder(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

}  // namespace

std::vector<std::string> peoplesFolders() {
    std::vector<std::string> folders = {"/home",    "/root",    "/run/user", "/tmp",
                                        "/var/tmp", "/dev/shm", "/mnt",      "/media"};
    for (const char* name : {"HOME", "TMPDIR"}) {
        const std::string folder = environmentFolder(name);
        if (!folder.empty())
            folders.push_back(folder);
    }
    return folders;
}

std::optional<std::string> enterFileSystemView(const FileSystemView& view,
                                               std::vector<std::string>* leftWritable) {
    const std::vector<std::string> hidden = foldersToHide(view.hidden);
    if (unshare(CLONE_NEWNS) != 0)
        return systemError("the system gives no mount namespace of its own", errno);
    // Nothing done here reaches the system's mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return systemError("the mounts could not be made private", errno);
    // Opened in the new namespace: only its own mounts can be bound.
    std::vector<Kept> kept = keptBeneath(view.readable, hidden);
    Mounts mounts;
    std::optional<std::string> whyNot = hideAndKeep(mounts, hidden, kept);
    if (!whyNot)
        whyNot = makeScratch(mounts, view);
    std::vector<std::string> writable;
    if (!whyNot)
        whyNot = makeReadOnly(normalised(view.scratch), writable);
    if (leftWritable)
        *leftWritable = writable;
    if (whyNot)
        return whyNot;
    mounts.keep();
    // The working folder would still be the one outside, writable.
    if (chdir(view.scratch.c_str()) != 0)
        return systemError("the scratch folder could not be entered", errno);
    return std::nullopt;
}

}  // namespace dw::office
