/*
 * Checks the file helpers on POSIX: existence tests for files, folders and empty paths;
 * fileAttributes, which maps a path to an attribute word or -1 when the path is missing;
 * listFilesInFolder, whose result starts with an empty entry followed by matching file names
 * sorted without regard to case; deleteFileQuietly; and the desktop folder lookup. makeReadOnly
 * lets the tests show that read-only files are still recognised, flagged and removable.
 */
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

void makeReadOnly(const QString& path) {
    ::chmod(QFile::encodeName(path).constData(), 0444);
}

TEST(FileTests, FilesFoldersAndMissingPaths) {
    TempFolder t;
    const QString file = t.write(QStringLiteral("deck.pptx"), "x");
    const QString readOnly = t.write(QStringLiteral("ro.pptx"), "x");
    makeReadOnly(readOnly);
    const QString folder = t.mkdir(QStringLiteral("sub"));
    const QString missing = t.file(QStringLiteral("missing.pptx"));

    EXPECT_TRUE(isExistingFile(file));
    EXPECT_TRUE(isExistingFile(readOnly));
    EXPECT_FALSE(isExistingFile(folder));
    EXPECT_FALSE(isExistingFile(missing));
    // An empty path counts as neither a file nor the current directory.
    EXPECT_FALSE(isExistingFile(QString()));

    EXPECT_TRUE(isFolder(folder));
    EXPECT_FALSE(isFolder(file));
    EXPECT_FALSE(isFolder(missing));
    EXPECT_FALSE(isFolder(QString()));

    EXPECT_TRUE(pathExists(file));
    EXPECT_TRUE(pathExists(folder));
    EXPECT_FALSE(pathExists(missing));
    EXPECT_FALSE(pathExists(QString()));
}

TEST(fileAttributes, PosixAttributeWord) {
    TempFolder t;
    const QString plain = t.write(QStringLiteral("talk.pptx"));
    // The name begins with a dot, which marks it hidden.
    const QString lock = t.write(QStringLiteral(".~lock.talk.pptx#"));
    const QString hiddenReadOnly = t.write(QStringLiteral(".old.pptx"));
    makeReadOnly(hiddenReadOnly);
    const QString folder = t.mkdir(QStringLiteral("decks"));
    const QString dotFolder = t.mkdir(QStringLiteral(".Trash-1000"));
    const QString link = t.file(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(link).constData()),
              0);

    EXPECT_EQ(fileAttributes(plain), kAttrArchive);
    // Files carry the archive flag and folders do not.
    EXPECT_EQ(fileAttributes(lock), kAttrHidden | kAttrArchive);  // 34: skipped by scans
    EXPECT_EQ(fileAttributes(hiddenReadOnly), kAttrHidden | kAttrArchive | kAttrReadOnly);
    EXPECT_EQ(fileAttributes(folder), kAttrDirectory);
    // A dot-named folder is also flagged system, while a dot-named file is only hidden.
    EXPECT_EQ(fileAttributes(dotFolder), kAttrDirectory | kAttrHidden | kAttrSystem);  // 22
    // The link itself is examined: it is a folder because its target is one, and it also carries
    // the reparse-point flag.
    EXPECT_EQ(fileAttributes(link), kAttrDirectory | kAttrReparsePoint);
    // A trailing slash names the same folder.
    EXPECT_EQ(fileAttributes(folder + QLatin1Char('/')), kAttrDirectory);
    // A missing path gives -1 rather than zero flags.
    EXPECT_EQ(fileAttributes(t.file(QStringLiteral("none"))), -1);
}

TEST(listFilesInFolder, MatchesLikeTheWindowsListing) {
    TempFolder t;
    t.write(QStringLiteral("a.pptx"));
    t.write(QStringLiteral("B.PPT"));
    t.write(QStringLiteral("notes.txt"));
    t.write(QStringLiteral(".hidden.pptx"));
    t.write(QStringLiteral("noext"));
    // A folder whose name matches the pattern must still be left out.
    t.mkdir(QStringLiteral("folder.pptx"));

    // In name order, letter case ignored, whatever order the disk keeps them in.
    auto names = [&](const QString& pattern) {
        QStringList list = listFilesInFolder(t.path(), pattern);
        // Element 0 is always empty; value(0) avoids indexing an empty list if that ever fails.
        EXPECT_EQ(list.value(0), QString());
        list.removeFirst();
        return list;
    };
    // "*.ppt*" matches both .ppt and .pptx, case is ignored, and hidden files are listed.
    EXPECT_EQ(names(QStringLiteral("*.ppt*")),
              (QStringList{QStringLiteral(".hidden.pptx"), QStringLiteral("a.pptx"),
                           QStringLiteral("B.PPT")}));
    EXPECT_EQ(names(QStringLiteral("*.PPTX")),
              (QStringList{QStringLiteral(".hidden.pptx"), QStringLiteral("a.pptx")}));
    // "*.*" matches "noext" as well, so a name needs no dot to match.
    EXPECT_EQ(names(QStringLiteral("*.*")),  // every file, none of the folders
              (QStringList{QStringLiteral(".hidden.pptx"), QStringLiteral("a.pptx"),
                           QStringLiteral("B.PPT"), QStringLiteral("noext"),
                           QStringLiteral("notes.txt")}));
    // "?" stands for exactly one character, so "notes.txt" does not match.
    EXPECT_EQ(names(QStringLiteral("?.txt")), QStringList());
    EXPECT_EQ(names(QStringLiteral("n?tes.t*")), QStringList{QStringLiteral("notes.txt")});
}

TEST(listFilesInFolder, EmptyFormAndGrowth) {
    TempFolder t;
    // A missing folder gives the same one-empty-entry list as an empty folder, with no failure.
    EXPECT_EQ(listFilesInFolder(t.file(QStringLiteral("missing")), QStringLiteral("*.*")),
              QStringList{QString()});
    EXPECT_EQ(listFilesInFolder(t.path(), QStringLiteral("*.*")), QStringList{QString()});
    // Counts of 100 and 101 check that the list keeps every name, with no empty entries, on both
    // sides of 100.
    for (int count : {100, 101}) {
        TempFolder many;
        for (int i = 0; i < count; ++i) {
            many.write(QStringLiteral("f%1.ppt").arg(i));
        }
        const QStringList list =
            listFilesInFolder(many.path() + QLatin1Char('/'), QStringLiteral("*.ppt"));
        EXPECT_EQ(list.size() - 1, count);
        EXPECT_FALSE(list.sliced(1).contains(QString()));
    }
}

TEST(deleteFileQuietly, RemovesReadOnlyAndIgnoresTheRest) {
    TempFolder t;
    const QString readOnly = t.write(QStringLiteral("ro.bmp"), "x");
    makeReadOnly(readOnly);
    const QString folder = t.mkdir(QStringLiteral("keep"));
    deleteFileQuietly(readOnly);
    deleteFileQuietly(t.file(QStringLiteral("missing.bmp")));
    // An empty path, a missing file and a folder all pass without effect or exception.
    deleteFileQuietly(QString());
    deleteFileQuietly(folder);
    EXPECT_FALSE(QFile::exists(readOnly));
    // The folder is left in place.
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(DesktopFolder, EndsInTheSeparator) {
    const QString desktop = getDesktopFolder();
    ASSERT_FALSE(desktop.isEmpty());
    EXPECT_TRUE(desktop.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(desktop.endsWith(QStringLiteral("//")));
    EXPECT_EQ(getSpecialFolderPath(42), QString());
}

}  // namespace
}  // namespace dw
