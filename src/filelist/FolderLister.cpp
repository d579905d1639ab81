/*
 * Lists folders for the walk with POSIX calls and turns errno values into Failure codes 70, 76 or
 * 75. fetch checks that a path is a folder and flags "/" as root. subfolderNames reads one
 * directory, keeps real folders and links that resolve to folders but do not lead back up the
 * path, and sorts them with listsBefore. defaultFolderLister hands out one shared instance.
 */
#include "filelist/FolderLister.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <QFile>

#include "report/Failure.h"
#include "util/FileAttributes.h"
#include "util/NameOrder.h"

namespace dw {

namespace {

constexpr int kErrPathFileAccess = 75;

// Used as the unique_ptr deleter, so the directory is closed on every return and on every throw
// out of the read loop.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

[[noreturn]] void throwForErrno(int error) {
    switch (error) {
        // EACCES and EPERM both count as permission denied (70). ENOENT and ENOTDIR count as path
        // not found (76). Any other errno gives 75, with the system's message appended.
        case EACCES:
        case EPERM:
            throw Failure(QStringLiteral("Permission denied"), kErrPermissionDenied);
        case ENOENT:
        case ENOTDIR:
            throw Failure(QStringLiteral("Path not found"), kErrPathNotFound);
        default:
            throw Failure(QStringLiteral("Path/File access error: ") +
                              QString::fromLocal8Bit(std::strerror(error)),
                          kErrPathFileAccess);
    }
}

QString withoutTrailingSlash(QString path) {
    // The size check keeps "/" itself, so "///" reduces to "/" and not to an empty string.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    // The same device and inode mean the same file, whatever path reached it.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when target is the folder itself or one of the folders on its path.
bool leadsBack(const struct stat& target, const QString& folder) {
    // Steps up one component at a time: "/a/b/" is checked as "/a/b", then "/a", then "/". A
    // relative path with no "/" is checked once and then stops.
    QString path = withoutTrailingSlash(folder);
    while (!path.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && sameFile(st, target)) {
            return true;
        }
        if (path == QStringLiteral("/")) {
            break;
        }
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        if (cut < 0) {
            break;
        }
        path = cut == 0 ? QStringLiteral("/") : path.left(cut);
    }
    return false;
}

}  // namespace

FolderLister::Folder PosixFolderLister::fetch(const QString& folder) {
    const QString path = withoutTrailingSlash(folder);
    const int attributes = fileAttributes(path);
    // A negative attribute word means the lookup failed. stat is repeated only to choose the
    // error: if stat succeeds the error is EIO, an empty path gives ENOENT, and otherwise stat's
    // errno is used.
    if (attributes < 0) {
        // Look again only to learn why it failed.
        struct stat st {};
        // errno is read right after stat fails, before any other call can overwrite it.
        const bool found = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
        throwForErrno(found ? EIO : (path.isEmpty() ? ENOENT : errno));
    }
    if ((attributes & kAttrDirectory) == 0) {
        throwForErrno(ENOTDIR);
    }
    return {attributes, path == QStringLiteral("/")};
}

QStringList PosixFolderLister::subfolderNames(const QString& folder) {
    // A trailing "/" is ensured so that prefix + name forms a valid child path below.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(prefix).constData()));
    if (!dir) {
        throwForErrno(errno);
    }
    QStringList names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) {
            continue;
        }
        // Plain files are dropped unread. Links and entries of unknown type, which some file
        // systems report for everything, are resolved with stat before being kept.
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        const QString name = QFile::decodeName(raw);
        if (entry->d_type != DT_DIR) {
            struct stat target {};
            // stat follows links, so this tests what the entry leads to; targets that are missing
            // or not folders are skipped.
            if (::stat(QFile::encodeName(prefix + name).constData(), &target) != 0 ||
                !S_ISDIR(target.st_mode)) {
                continue;
            }
            struct stat self {};
            // lstat tells a real link from an unknown-type folder; only links are checked for
            // leading back, since a real subfolder cannot contain its own ancestor.
            const bool isLink = ::lstat(QFile::encodeName(prefix + name).constData(), &self) == 0 &&
                                S_ISLNK(self.st_mode);
            if (isLink && leadsBack(target, prefix)) {
                continue;
            }
        }
        names.append(name);
    }
    std::sort(names.begin(), names.end(), listsBefore);
    return names;
}

// A function-local static, built once on first use and shared by every caller, scan threads
// included.
FolderLister& defaultFolderLister() {
    static PosixFolderLister lister;
    return lister;
}

}  // namespace dw
