/*
 * Turns a drag's payload into local file paths, then expands a drop of those paths into list
 * entries. Each dropped folder is walked through a FolderLister, which is the shared POSIX one
 * unless the caller passes its own.
 */
#include "filelist/DroppedPaths.h"

#include <QMimeData>
#include <QUrl>

#include "filelist/FileList.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderLister.h"
#include "util/FileAttributes.h"

namespace dw {

QStringList localPathsOf(const QMimeData* data) {
    QStringList paths;
    // A null payload or one without URLs gives an empty list, which callers read as "not a file
    // drag".
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        // Non-file URLs are dropped here, and so are local URLs whose path comes out empty.
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            if (!path.isEmpty()) {
                paths.append(path);
            }
        }
    }
    return paths;
}

void expandDroppedPaths(const QStringList& paths, FileList& list, FailureSink& failures,
                        FolderLister& lister) {
    for (const QString& path : paths) {
        const int attributes = fileAttributes(path);
        // A negative attribute word means the lookup failed, so such a path is appended as a plain
        // file rather than walked.
        if (attributes >= 0 && (attributes & kAttrDirectory) != 0) {
            addFolderTree(path, QStringLiteral("*.*"), list, failures, lister);
        } else {
            list.addToList(path);
        }
    }
}

void expandDroppedPaths(const QStringList& paths, FileList& list, FailureSink& failures) {
    expandDroppedPaths(paths, list, failures, defaultFolderLister());
}

}  // namespace dw
