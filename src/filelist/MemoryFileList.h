#pragma once

#include <QStringList>

#include "filelist/FileList.h"

namespace dw {

// A file list held in memory only, for the command line and for tests.
class MemoryFileList : public FileList {
  public:
    void AddToList(const QString& path) override;
    bool IsInList(const QString& path) const override;
    int ListCount() const override;
    QString ListPathAt(int index) const override;
    void RemoveAt(int index) override;
    void Clear() override;

    const QStringList& paths() const { return paths_; }

  private:
    QStringList paths_;
};

// Throws Failure ("Subscript out of range", 9) unless 1 <= index <= count.
void CheckListIndex(int index, int count);

}  // namespace dw
