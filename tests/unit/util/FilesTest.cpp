#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "support/TempFolder.h"
#include "util/DeleteFileQuietly.h"
#include "util/DesktopFolder.h"
#include "util/FileAttributes.h"
#include "util/FileTests.h"
#include "util/ListFilesInFolder.h"

namespace dw {
namespace {

using test::TempFolder;

void MakeReadOnly(const QString& path) {
    ::chmod(QFile::encodeName(path).constData(), 0444);
}

TEST(FileTests, FilesFoldersAndMissingPaths) {
    TempFolder t;
    const QString file = t.write(QStringLiteral("deck.pptx"), "x");
    const QString readOnly = t.write(QStringLiteral("ro.pptx"), "x");
    MakeReadOnly(readOnly);
    const QString folder = t.mkdir(QStringLiteral("sub"));
    const QString missing = t.file(QStringLiteral("missing.pptx"));

    EXPECT_TRUE(IsExistingFile(file));
    EXPECT_TRUE(IsExistingFile(readOnly));
    EXPECT_FALSE(IsExistingFile(folder));
    EXPECT_FALSE(IsExistingFile(missing));
    EXPECT_FALSE(IsExistingFile(QString()));

    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(IsFolder(file));
    EXPECT_FALSE(IsFolder(missing));
    EXPECT_FALSE(IsFolder(QString()));

    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(PathExists(folder));
    EXPECT_FALSE(PathExists(missing));
    EXPECT_FALSE(PathExists(QString()));
}

TEST(FileAttributes, PosixAttributeWord) {
    TempFolder t;
    const QString plain = t.write(QStringLiteral("talk.pptx"));
    const QString lock = t.write(QStringLiteral(".~lock.talk.pptx#"));
    const QString hiddenReadOnly = t.write(QStringLiteral(".old.pptx"));
    MakeReadOnly(hiddenReadOnly);
    const QString folder = t.mkdir(QStringLiteral("decks"));
    const QString dotFolder = t.mkdir(QStringLiteral(".Trash-1000"));
    const QString link = t.file(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(link).constData()),
              0);

    EXPECT_EQ(FileAttributes(plain), kAttrArchive);
    EXPECT_EQ(FileAttributes(lock), kAttrHidden | kAttrArchive);  // 34: skipped by scans
    EXPECT_EQ(FileAttributes(hiddenReadOnly), kAttrHidden | kAttrArchive | kAttrReadOnly);
    EXPECT_EQ(FileAttributes(folder), kAttrDirectory);
    EXPECT_EQ(FileAttributes(dotFolder), kAttrDirectory | kAttrHidden | kAttrSystem);  // 22
    EXPECT_EQ(FileAttributes(link), kAttrDirectory | kAttrReparsePoint);
    EXPECT_EQ(FileAttributes(folder + QLatin1Char('/')), kAttrDirectory);
    EXPECT_EQ(FileAttributes(t.file(QStringLiteral("none"))), -1);
}

TEST(ListFilesInFolder, MatchesLikeTheWindowsListing) {
    TempFolder t;
    t.write(QStringLiteral("a.pptx"));
    t.write(QStringLiteral("B.PPT"));
    t.write(QStringLiteral("notes.txt"));
    t.write(QStringLiteral(".hidden.pptx"));
    t.write(QStringLiteral("noext"));
    t.mkdir(QStringLiteral("folder.pptx"));

    auto names = [&](const QString& pattern) {
        QStringList list = ListFilesInFolder(t.path(), pattern);
        EXPECT_EQ(list.value(0), QString());
        list.removeFirst();
        list.sort();
        return list;
    };
    EXPECT_EQ(names(QStringLiteral("*.ppt*")),
              (QStringList{QStringLiteral(".hidden.pptx"), QStringLiteral("B.PPT"),
                           QStringLiteral("a.pptx")}));
    EXPECT_EQ(names(QStringLiteral("*.PPTX")),
              (QStringList{QStringLiteral(".hidden.pptx"), QStringLiteral("a.pptx")}));
    EXPECT_EQ(names(QStringLiteral("*.*")).size(), 5);  // every file, none of the folders
    EXPECT_EQ(names(QStringLiteral("?.txt")), QStringList());
    EXPECT_EQ(names(QStringLiteral("n?tes.t*")), QStringList{QStringLiteral("notes.txt")});
}

TEST(ListFilesInFolder, EmptyFormAndGrowth) {
    TempFolder t;
    EXPECT_EQ(ListFilesInFolder(t.file(QStringLiteral("missing")), QStringLiteral("*.*")),
              QStringList{QString()});
    EXPECT_EQ(ListFilesInFolder(t.path(), QStringLiteral("*.*")), QStringList{QString()});
    for (int count : {100, 101}) {
        TempFolder many;
        for (int i = 0; i < count; ++i) {
            many.write(QStringLiteral("f%1.ppt").arg(i));
        }
        const QStringList list =
            ListFilesInFolder(many.path() + QLatin1Char('/'), QStringLiteral("*.ppt"));
        EXPECT_EQ(list.size() - 1, count);
        EXPECT_FALSE(list.sliced(1).contains(QString()));
    }
}

TEST(DeleteFileQuietly, RemovesReadOnlyAndIgnoresTheRest) {
    TempFolder t;
    const QString readOnly = t.write(QStringLiteral("ro.bmp"), "x");
    MakeReadOnly(readOnly);
    const QString folder = t.mkdir(QStringLiteral("keep"));
    DeleteFileQuietly(readOnly);
    DeleteFileQuietly(t.file(QStringLiteral("missing.bmp")));
    DeleteFileQuietly(QString());
    DeleteFileQuietly(folder);
    EXPECT_FALSE(QFile::exists(readOnly));
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(DesktopFolder, EndsInTheSeparator) {
    const QString desktop = GetDesktopFolder();
    ASSERT_FALSE(desktop.isEmpty());
    EXPECT_TRUE(desktop.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(desktop.endsWith(QStringLiteral("//")));
    EXPECT_EQ(GetSpecialFolderPath(42), QString());
}

}  // namespace
}  // namespace dw
