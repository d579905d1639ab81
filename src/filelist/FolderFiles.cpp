/*
 * Builds list entries from folders. addFilesOfFolder appends one folder's matching files that pass
 * isListableFile. It reports, through an optional callback, names it cannot list, but only for
 * names whose path does not exist under that name. addFolderTree asks collectSubfolders for the
 * folder and its subfolders through a FolderLister, then runs addFilesOfFolder on each in that
 * order.
 */
#include "filelist/FolderFiles.h"

#include <limits.h>

#include <QFile>
#include <QFileInfo>

#include "filelist/FileList.h"
#include "filelist/FolderLister.h"
#include "filelist/FolderWalk.h"
#include "util/FileAttributes.h"
#include "util/FileTests.h"
#include "util/ListFilesInFolder.h"
#include "util/Paths.h"

namespace dw {

QString patternForExtension(const QString& extension) {
    return QStringLiteral("*.") + extension;
}

bool isListableFile(const QString& path) {
    // Only the exact attribute word hidden+archive is excluded; hidden together with any other bit
    // still joins the list.
    return isExistingFile(path) && fileAttributes(path) != (kAttrHidden | kAttrArchive);
}

void addFilesOfFolder(const QString& folder, const QString& pattern, FileList& list,
                      const UnlistableFile& unlistable) {
    const QStringList names = listFilesInFolder(folder, pattern);
    const QChar sep = separator(nativePathStyle());
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString& name = names.at(i);
        // Names beginning with "~" are skipped before any file test, so they are never reported as
        // unlistable either.
        if (name.startsWith(QLatin1Char('~'))) {
            continue;
        }
        // Joined with the native separator, and collapsed before use, so a folder that already
        // ends in one does not give a doubled separator.
        const QString path = folder + sep + name;
        if (isListableFile(path)) {
            list.addToList(collapseSeparators(path));
        } else if (unlistable && !QFileInfo::exists(path)) {
            // Listed but not there by that name: the system's name did not survive the
            // decoding, or the path is too long to open.
            if (name.contains(QChar::ReplacementCharacter)) {
                unlistable(collapseSeparators(path),
                           QStringLiteral("its name is not valid UTF-8; rename it to convert it"));
            } else if (QFile::encodeName(path).size() >= PATH_MAX) {
                // The length test counts the encoded bytes, so it is the size the system sees that
                // is compared with PATH_MAX.
                unlistable(collapseSeparators(path), QStringLiteral("name too long"));
            }
        }
    }
}

void addFolderTree(const QString& folder, const QString& pattern, FileList& list,
                   FailureSink& failures, FolderLister& lister, const UnlistableFile& unlistable) {
    // The separator is appended and collapsed, so "a" and "a/" start the walk from the same entry.
    QStringList folders{collapseSeparators(folder + separator(nativePathStyle()))};
    collectSubfolders(folders, true, failures, lister);
    for (const QString& f : folders) {
        // chopped(1) removes the final character, the trailing separator, because addFilesOfFolder
        // takes a folder without one.
        addFilesOfFolder(f.chopped(1), pattern, list, unlistable);
    }
}

void addFolderTree(const QString& folder, const QString& pattern, FileList& list,
                   FailureSink& failures) {
    addFolderTree(folder, pattern, list, failures, defaultFolderLister());
}

}  // namespace dw
