#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include <QFile>
#include <QString>
#include <QStringList>

#include "filelist/FolderLister.h"
#include "filelist/MemoryFileList.h"
#include "report/Failure.h"

namespace dw::test {

// The real file system, except for folders told to fail: when fetched or when their
// subfolders are listed, with a given failure number. Lets the tests produce "permission
// denied" and "path not found" although they run as root.
class FaultyLister : public FolderLister {
  public:
    enum class At { Fetch, Listing };

    void failAt(const QString& folder, At at, int number) { faults_[{folder, at}] = number; }

    Folder fetch(const QString& folder) override {
        failIfTold(folder, At::Fetch);
        return real_.fetch(folder);
    }
    QStringList subfolderNames(const QString& folder) override {
        failIfTold(folder, At::Listing);
        return real_.subfolderNames(folder);
    }

  private:
    void failIfTold(const QString& folder, At at) {
        const auto found = faults_.find({folder, at});
        if (found != faults_.end()) {
            throw Failure(QStringLiteral("simulated failure"), found->second);
        }
    }

    PosixFolderLister real_;
    std::map<std::pair<QString, At>, int> faults_;
};

// A list whose appends of one path fail, to see the handlers' traps at work.
class RefusingList : public MemoryFileList {
  public:
    explicit RefusingList(QString refused) : refused_(std::move(refused)) {}
    void addToList(const QString& path) override {
        if (path == refused_) {
            throw Failure(QStringLiteral("refused ") + path, kErrInvalidCall);
        }
        MemoryFileList::addToList(path);
    }
    void removeAll() override { throw Failure(QStringLiteral("cannot clear"), kErrInvalidCall); }

  private:
    QString refused_;
};

// Marks a file read-only for everybody (as root, only the missing write bits tell).
inline void makeReadOnly(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace dw::test

namespace dw::test {

// True when paths is groups[0], groups[1], … one after the other, each group in any order.
inline ::testing::AssertionResult inGroups(const QStringList& paths,
                                           const std::vector<QStringList>& groups) {
    qsizetype at = 0;
    for (const QStringList& group : groups) {
        QStringList got = paths.mid(at, group.size());
        QStringList want = group;
        got.sort();
        want.sort();
        if (got != want) {
            return ::testing::AssertionFailure()
                   << "at " << at << " got [" << paths.join(QStringLiteral(", ")).toStdString()
                   << "]";
        }
        at += group.size();
    }
    if (at != paths.size()) {
        return ::testing::AssertionFailure()
               << "extra entries: " << paths.mid(at).join(QStringLiteral(", ")).toStdString();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace dw::test
