#include "filelist/FolderWalk.h"

#include <QHash>

#include "filelist/FolderLister.h"
#include "filelist/HasUnsafeChars.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "util/FileAttributes.h"
#include "util/FileTests.h"
#include "util/PathStyle.h"

namespace dw {

namespace {

constexpr int kMaxPath = 260;
constexpr int kHiddenSystemFolder = kAttrDirectory | kAttrHidden | kAttrSystem;  // 22
constexpr int kHiddenSystemLink = kHiddenSystemFolder | kAttrReparsePoint;       // 1046

// Hidden system folders (22, or 1046 as a link) are not entered. The read-only bit says
// nothing about that: a dot folder without write permission (23) is left out all the same.
bool mayEnter(const FolderLister::Folder& folder) {
    const int attributes = folder.attributes & ~kAttrReadOnly;
    return folder.isRoot || (attributes != kHiddenSystemFolder && attributes != kHiddenSystemLink);
}

bool nameAccepted(const QString& name) {
    return name.size() < kMaxPath && !hasUnsafeChars(name) && !name.contains(QLatin1Char('?')) &&
           name != QStringLiteral(".") && name != QStringLiteral("..");
}

// A folder that cannot be listed because it is not there or may not be read is dropped, so
// the scan lists none of its files; any other listing failure keeps it.
void forgetUnlistable(QStringList& folders, const QString& folder, int number) {
    if (number == kErrPermissionDenied || number == kErrPathNotFound) {
        const qsizetype at = folders.indexOf(folder);
        if (at >= 0) {
            folders.removeAt(at);
        }
    }
}

// What the deeper level learnt of each of its folders, so that merging it into the level
// above does not look every folder up a second time.
using Fetched = QHash<QString, FolderLister::Folder>;

void walk(QStringList& folders, bool recurse, FailureSink& failures, FolderLister& lister,
          Fetched& fetched) {
    StepTrap trap(failures, location::kCollectSubfolders);
    const QChar sep = separator(nativePathStyle());
    QStringList nextLevel;

    // The entries held when the loop begins; removals below do not disturb the loop.
    const QStringList level = folders;
    bool listingBranch = false;
    for (const QString& v : level) {
        if (!trap.test(108, [&] { return isFolder(v); }) ||
            !trap.test(110, [&] { return v.size() < kMaxPath; })) {
            continue;
        }
        try {
            FolderLister::Folder folder;
            if (listingBranch) {
                folder = lister.fetch(v);
            } else if (!trap.step(112, [&] { folder = lister.fetch(v); })) {
                continue;  // reported; nothing to test or list without the folder
            }
            fetched.insert(v, folder);
            if (!mayEnter(folder)) {
                continue;
            }
            listingBranch = true;
            const QStringList names = lister.subfolderNames(v);
            for (const QString& name : names) {
                if (nameAccepted(name)) {
                    nextLevel.append(v + name + sep);
                }
            }
        } catch (const Failure& failure) {
            forgetUnlistable(folders, v, failure.number());
        } catch (const std::exception&) {
            // Not a listing failure the walk knows: the folder stays.
        }
    }

    if (recurse && !nextLevel.isEmpty()) {
        trap.step(150, [&] { walk(nextLevel, true, failures, lister, fetched); });
    }
    for (const QString& w : nextLevel) {
        if (!trap.test(154, [&] { return isFolder(w); })) {
            continue;
        }
        trap.step(156, [] {});
        if (!trap.test(158, [&] {
                const auto known = fetched.constFind(w);
                return mayEnter(known != fetched.cend() ? *known : lister.fetch(w));
            })) {
            continue;
        }
        trap.step(160, [&] { folders.append(w); });
    }
}

}  // namespace

void collectSubfolders(QStringList& folders, bool recurse, FailureSink& failures,
                       FolderLister& lister) {
    Fetched fetched;
    walk(folders, recurse, failures, lister, fetched);
}

void collectSubfolders(QStringList& folders, bool recurse, FailureSink& failures) {
    collectSubfolders(folders, recurse, failures, defaultFolderLister());
}

}  // namespace dw
