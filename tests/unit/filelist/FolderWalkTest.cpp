/*
 * Checks collectSubfolders, which grows a list holding one slash-terminated folder into that
 * folder and all of its subfolders in breadth-first order, through a FolderLister. Dot folders,
 * names with unsafe characters and links back up the tree are left out with everything beneath
 * them. A path of 260 characters or more is kept but not descended. FaultyLister injects failure
 * numbers at fetch or listing time: some drop a folder quietly, one keeps it, and one fetch
 * failure is reported through ReportBoxes.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "filelist/FolderWalk.h"
#include "report/FailureSink.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "unit/filelist/FileListTestSupport.h"

namespace dw {
namespace {

// A holds B and C, B holds D: the walk's order is A, B, C, D.
class FolderWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        tmp.mkdir(QStringLiteral("A/B/D"));
        tmp.mkdir(QStringLiteral("A/C"));
    }
    // Every folder in the walk ends in '/', so expected values are built the same way.
    QString folder(const QString& relative) const { return tmp.file(relative) + QLatin1Char('/'); }
    QStringList walk(const QString& top) {
        QStringList folders{folder(top)};
        collectSubfolders(folders, true, reports, lister);
        return folders;
    }

    test::TempFolder tmp;
    test::ScriptedDialogs dialogs;
    ReportBoxes reports{dialogs};
    test::FaultyLister lister;
};

TEST_F(FolderWalk, IsBreadthFirst) {
    EXPECT_EQ(walk(QStringLiteral("A")),
              QStringList({folder(QStringLiteral("A")), folder(QStringLiteral("A/B")),
                           folder(QStringLiteral("A/C")), folder(QStringLiteral("A/B/D"))}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// .git and .Trash-1000 go with their contents, "what?" and the bell-character name are left out,
// and the Unicode folders are walked. The dot-named link inside B is also dropped.
TEST_F(FolderWalk, LeavesOutDotFoldersAndUnsafeNamesWithEverythingBelow) {
    tmp.mkdir(QStringLiteral("A/.git/objects"));
    tmp.mkdir(QStringLiteral("A/C/.Trash-1000/files"));
    tmp.mkdir(QStringLiteral("A/what?/inner"));
    tmp.mkdir(QStringLiteral("A/bell\aname/inner"));
    tmp.mkdir(QStringLiteral("A/Доклады/講演"));  // Unicode names are walked
    // Without write permission a dot folder is still a dot folder (23 and 1047, not 22 and
    // 1046), and so is a dot-named link to it.
    tmp.mkdir(QStringLiteral("A/.ro/inner"));
    const QString readOnlyTop = tmp.file(QStringLiteral("A/.ro"));
    ASSERT_TRUE(QFile::link(readOnlyTop, tmp.file(QStringLiteral("A/B/.ro-link"))));
    QFile::setPermissions(readOnlyTop, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);

    EXPECT_EQ(
        walk(QStringLiteral("A")),
        QStringList({folder(QStringLiteral("A")), folder(QStringLiteral("A/B")),
                     folder(QStringLiteral("A/C")), folder(QStringLiteral("A/Доклады")),
                     folder(QStringLiteral("A/B/D")), folder(QStringLiteral("A/Доклады/講演"))}));
    // Restores write permission so the temporary folder can be removed afterwards.
    QFile::setPermissions(readOnlyTop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FolderWalk, LinksBackUpTheTreeDoNotHangTheWalk) {
    // Two links back to A would double the tree at every level if they were followed.
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("A")), tmp.file(QStringLiteral("A/loop"))));
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("A")), tmp.file(QStringLiteral("A/B/up"))));
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("A/B")), tmp.file(QStringLiteral("A/B/D/up"))));
    // A link across the tree is an ordinary folder.
    ASSERT_TRUE(QFile::link(tmp.file(QStringLiteral("A/C")), tmp.file(QStringLiteral("A/B/toC"))));

    // The three links leading back up are dropped. toC comes after D because B's children are
    // taken in name order.
    EXPECT_EQ(walk(QStringLiteral("A")),
              QStringList({folder(QStringLiteral("A")), folder(QStringLiteral("A/B")),
                           folder(QStringLiteral("A/C")), folder(QStringLiteral("A/B/D")),
                           folder(QStringLiteral("A/B/toC"))}));
}

// 200 x's and then 80 y's: the asserts fix the folder above under 260 characters and the deeper
// one at 260 or more, whatever the temporary path's length.
TEST_F(FolderWalk, APathOf260CharactersIsKeptButNotDescended) {
    const QString longName(200, QLatin1Char('x'));
    const QString deeper(80, QLatin1Char('y'));
    const QString relative = QStringLiteral("A/C/") + longName + QLatin1Char('/') + deeper;
    tmp.mkdir(relative + QStringLiteral("/z"));
    ASSERT_LT(folder(QStringLiteral("A/C/") + longName).size(), 260);
    ASSERT_GE(folder(relative).size(), 260);

    const QStringList folders = walk(QStringLiteral("A"));
    EXPECT_TRUE(folders.contains(folder(relative)));
    EXPECT_FALSE(folders.contains(folder(relative + QStringLiteral("/z"))));
}

// The label, the folder to fail relative to the temporary folder, the point of failure, its
// number, and the folders expected to remain.
struct FaultCase {
    const char* what;
    const char* folder;
    test::FaultyLister::At at;
    int number;
    std::vector<const char*> expected;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.what;
}

class FolderWalkFaults : public FolderWalk, public ::testing::WithParamInterface<FaultCase> {};

// Every case must end without any dialog.
TEST_P(FolderWalkFaults, UnlistableFoldersAreDroppedQuietly) {
    const FaultCase& c = GetParam();
    lister.failAt(folder(QString::fromUtf8(c.folder)), c.at, c.number);
    QStringList expected;
    for (const char* relative : c.expected) {
        expected << folder(QString::fromUtf8(relative));
    }
    EXPECT_EQ(walk(QStringLiteral("A")), expected) << c.what;
    EXPECT_TRUE(dialogs.shown.empty()) << c.what;
}

using At = test::FaultyLister::At;
// Failures 70 and 76 while listing B drop B and D, while 75 keeps B but still loses D. A fetch
// failure on C drops only C, and 70 on A itself leaves the list empty.
INSTANTIATE_TEST_SUITE_P(
    Seam, FolderWalkFaults,
    ::testing::Values(
        FaultCase{"permission denied listing B", "A/B", At::Listing, 70, {"A", "A/C"}},
        FaultCase{"B vanished while listed", "A/B", At::Listing, 76, {"A", "A/C"}},
        FaultCase{"another failure keeps B", "A/B", At::Listing, 75, {"A", "A/B", "A/C"}},
        FaultCase{"C vanished before it was fetched", "A/C", At::Fetch, 76, {"A", "A/B", "A/B/D"}},
        FaultCase{"the chosen folder itself unreadable", "A", At::Listing, 70, {}}));

TEST_F(FolderWalk, AFetchFailureBeforeTheFirstListingIsReported) {
    lister.failAt(folder(QStringLiteral("A/B")), At::Fetch, 76);

    const QStringList folders = walk(QStringLiteral("A"));

    // D is lost with B, while C, a sibling, is still walked.
    EXPECT_FALSE(folders.contains(folder(QStringLiteral("A/B/D"))));
    EXPECT_TRUE(folders.contains(folder(QStringLiteral("A/C"))));
    ASSERT_FALSE(dialogs.errors().isEmpty());
    // The report starts with the failure's description, then CR LF and the location with step 112.
    EXPECT_TRUE(dialogs.errors().first().startsWith(QStringLiteral(
        "simulated failure\r\nin Brisvale2021/08/31.AddFolder.GetSubDirectories2016 at line 112")));
}

}  // namespace
}  // namespace dw
