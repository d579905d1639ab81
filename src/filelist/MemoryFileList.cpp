/*
 * Keeps paths in a QStringList behind the FileList interface, in the order they were added, with
 * duplicates allowed. Indexes are 1-based and checked, so listPathAt(1) is the first path and an
 * index of 0 or above the count throws Failure.
 */
#include "filelist/MemoryFileList.h"

#include "report/Failure.h"

namespace dw {

void checkListIndex(int index, int count) {
    if (index < 1 || index > count) {
        throw Failure(QStringLiteral("Subscript out of range"), kErrSubscript);
    }
}

void MemoryFileList::addToList(const QString& path) {
    paths_.append(path);
}

bool MemoryFileList::isInList(const QString& path) const {
    // The match is exact and case-sensitive: "A.ppt" and "a.ppt" count as different paths.
    return paths_.contains(path, Qt::CaseSensitive);
}

int MemoryFileList::listCount() const {
    return static_cast<int>(paths_.size());
}

QString MemoryFileList::listPathAt(int index) const {
    checkListIndex(index, listCount());
    // Index 1 maps to paths_.at(0).
    return paths_.at(index - 1);
}

void MemoryFileList::removeAt(int index) {
    checkListIndex(index, listCount());
    paths_.removeAt(index - 1);
}

void MemoryFileList::removeAll() {
    paths_.clear();
}

}  // namespace dw
