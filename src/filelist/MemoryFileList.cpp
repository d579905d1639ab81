#include "filelist/MemoryFileList.h"

#include "settings/Failure.h"

namespace dw {

void CheckListIndex(int index, int count) {
    if (index < 1 || index > count) {
        throw Failure(QStringLiteral("Subscript out of range"), kErrSubscript);
    }
}

void MemoryFileList::AddToList(const QString& path) {
    paths_.append(path);
}

bool MemoryFileList::IsInList(const QString& path) const {
    return paths_.contains(path, Qt::CaseSensitive);
}

int MemoryFileList::ListCount() const {
    return static_cast<int>(paths_.size());
}

QString MemoryFileList::ListPathAt(int index) const {
    CheckListIndex(index, ListCount());
    return paths_.at(index - 1);
}

void MemoryFileList::RemoveAt(int index) {
    CheckListIndex(index, ListCount());
    paths_.removeAt(index - 1);
}

void MemoryFileList::Clear() {
    paths_.clear();
}

}  // namespace dw
