#pragma once

#include <QStringList>

#include "filelist/FileList.h"

namespace dw {

// A file list held in memory only, for the command line and for tests.
class MemoryFileList : public FileList {
  public:
    void addToList(const QString& path) override;
    bool isInList(const QString& path) const override;
    int listCount() const override;
    QString listPathAt(int index) const override;
    void removeAt(int index) override;
    void removeAll() override;

    const QStringList& paths() const { return paths_; }

  private:
    QStringList paths_;
};

// Throws Failure ("Subscript out of range", 9) unless 1 <= index <= count.
void checkListIndex(int index, int count);

}  // namespace dw
