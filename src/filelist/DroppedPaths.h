#pragma once

#include <QStringList>

class QMimeData;

namespace dw {

class FailureSink;
class FileList;
class FolderLister;

// The local file paths a drag carries, in the order the source gives them. A drag counts as
// a file list when this is not empty; other URLs in it are ignored.
QStringList localPathsOf(const QMimeData* data);

// What a drop on the list does, in the order given: a file (anything that is not a folder)
// is appended exactly as given; a folder is replaced by every file in it and below it
// (addFolderTree with "*.*"). No message is shown; folders the walk cannot list are
// reported by the walk to failures.
void expandDroppedPaths(const QStringList& paths, FileList& list, FailureSink& failures,
                        FolderLister& lister);
void expandDroppedPaths(const QStringList& paths, FileList& list, FailureSink& failures);

}  // namespace dw
