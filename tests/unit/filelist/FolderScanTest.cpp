/*
 * Checks addFolder end to end. It first asks for an extension pattern, offering the last answer as
 * the default, and stores it as "Extension". It then asks for a folder, starting from
 * "LastFolder", and stores the choice. Only after both answers does it set the window busy and
 * hand the walk to BackgroundScans, which appends matching files folder by folder in breadth-first
 * order and then clears busy. The fixture's scan scripts both answers and waits until the scans
 * are idle. Cancelling either dialog stops before anything is listed.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "filelist/BackgroundScans.h"
#include "filelist/BusyState.h"
#include "filelist/FolderScan.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "unit/filelist/FileListTestSupport.h"
#include "util/ApplicationTitle.h"

namespace dw {
namespace {

// Remembers every change of the busy state.
class RecordingBusy : public BusyState {
  public:
    // changes keeps every setBusy call in order, so a test can require exactly one true followed
    // by one false.
    bool isBusy() const override { return busy; }
    void setBusy(bool value) override {
        busy = value;
        changes.push_back(value);
    }
    bool busy = false;
    std::vector<bool> changes;
};

// Notes whether the window was busy at each append.
class BusyWatchingList : public MemoryFileList {
  public:
    explicit BusyWatchingList(const BusyState& busy) : busy_(busy) {}
    void addToList(const QString& path) override {
        // Once any append happens while not busy, allBusy stays false for good.
        allBusy = allBusy && busy_.isBusy();
        MemoryFileList::addToList(path);
    }
    bool allBusy = true;

  private:
    // A reference to the fixture's busy, which is declared before list and so is built first and
    // outlives it.
    const BusyState& busy_;
};

const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

// A holds B and C, B holds D, each with presentations and a few files the scan leaves out.
class FolderScan : public ::testing::Test {
  protected:
    // The settings file lives in the temporary folder, and list(busy) relies on busy being
    // declared earlier.
    FolderScan() : settings(tmp.file(QStringLiteral("settings.ini"))), list(busy) {}

    // Owner, lock and plain hidden archive files are left out, while the hidden read-only
    // .kept.pptx is listed. The whole .git folder is skipped as a dot folder, and notes.txt
    // matches only under "txt" or "*".
    void SetUp() override {
        top = tmp.file(QStringLiteral("A"));
        tmp.write(QStringLiteral("A/a.pptx"));
        tmp.write(QStringLiteral("A/~$a.pptx"));        // Office's owner file
        tmp.write(QStringLiteral("A/.~lock.a.pptx#"));  // LibreOffice's lock: hidden+archive
        tmp.write(QStringLiteral("A/.hidden.pptx"));    // hidden+archive
        test::makeReadOnly(tmp.write(QStringLiteral("A/.kept.pptx")));  // hidden, read-only
        tmp.write(QStringLiteral("A/notes.txt"));
        tmp.write(QStringLiteral("A/B/b.PPT"));
        tmp.write(QStringLiteral("A/B/D/d.ppt"));
        tmp.write(QStringLiteral("A/C/c.pptm"));
        tmp.write(QStringLiteral("A/.git/x.pptx"));
    }

    // top has no trailing slash, so at("a.pptx") gives top/a.pptx.
    QString at(const QString& relative) const { return top + QLatin1Char('/') + relative; }

    // Each call scripts one extension and one folder answer, so a test may scan repeatedly.
    // waitFor fails the test if the background scan never goes idle.
    void scan(const QString& extension) {
        dialogs.inputAnswers.push_back(extension);
        dialogs.folderAnswers.push_back(top);
        addFolder(dialogs, settings, busy, scans, lister);
        ASSERT_TRUE(test::waitFor([&] { return scans.idle(); }));
    }

    test::TempFolder tmp;
    test::ScriptedDialogs dialogs;
    SettingsStore settings;
    RecordingBusy busy;
    BusyWatchingList list;
    test::FaultyLister lister;
    QString top;
    // Declared last, so it is built after the list and dialogs it uses and destroyed before them.
    BackgroundScans scans{list, dialogs};
};

TEST_F(FolderScan, AppendsMatchingFilesFolderByFolderWhileBusy) {
    settings.writeSetting(QStringLiteral("LastFolder"), QStringLiteral("/previous"));

    // "ppt*" matches .pptx, .pptm, .ppt and upper-case .PPT, so matching ignores case.
    scan(QStringLiteral("ppt*"));

    // Groups follow the walk, A, B, C and then D, with any order inside a group.
    EXPECT_TRUE(test::inGroups(list.paths(),
                               {{at(QStringLiteral("a.pptx")), at(QStringLiteral(".kept.pptx"))},
                                {at(QStringLiteral("B/b.PPT"))},
                                {at(QStringLiteral("C/c.pptm"))},
                                {at(QStringLiteral("B/D/d.ppt"))}}));
    EXPECT_TRUE(list.allBusy);
    // Exactly one true and one false, and all appends fell between them.
    EXPECT_EQ(busy.changes, (std::vector<bool>{true, false}));

    ASSERT_EQ(dialogs.inputCalls.size(), 1u);
    // With no stored Extension, the default offered is "ppt*".
    EXPECT_EQ(dialogs.inputCalls[0],
              QStringList({kPrompt, applicationTitle(), QStringLiteral("ppt*")}));
    ASSERT_EQ(dialogs.folderCalls.size(), 1u);
    EXPECT_EQ(dialogs.folderCalls[0],
              QStringList({QStringLiteral("Please select folder:"), QStringLiteral("/previous")}));
    // The chosen folder is stored as given, without a trailing slash.
    EXPECT_EQ(settings.readSetting(QStringLiteral("LastFolder")), top);
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(FolderScan, TheAnswerIsTheExtensionPattern) {
    struct Case {
        QString answer;
        std::vector<QStringList> expected;
    };
    // "PPTX" matches a.pptx but not b.PPT or c.pptm, so the pattern covers the whole extension and
    // ignores case. "*" takes every file the scan does not leave out.
    const Case cases[] = {
        {QStringLiteral("PPTX"),
         {{at(QStringLiteral("a.pptx")), at(QStringLiteral(".kept.pptx"))}}},
        {QStringLiteral("txt"), {{at(QStringLiteral("notes.txt"))}}},
        {QStringLiteral("*"),
         {{at(QStringLiteral("a.pptx")), at(QStringLiteral(".kept.pptx")),
           at(QStringLiteral("notes.txt"))},
          {at(QStringLiteral("B/b.PPT"))},
          {at(QStringLiteral("C/c.pptm"))},
          {at(QStringLiteral("B/D/d.ppt"))}}},
    };
    for (const Case& c : cases) {
        // removeAll empties the list between cases, while settings carry over.
        list.removeAll();
        scan(c.answer);
        EXPECT_TRUE(test::inGroups(list.paths(), c.expected)) << c.answer.toStdString();
        EXPECT_EQ(settings.readSetting(QStringLiteral("Extension")), c.answer);
    }
    // The last answer is the next default.
    scan(QStringLiteral("ppt"));
    // The previous answer, "*", is offered as the default.
    EXPECT_EQ(dialogs.inputCalls.back().at(2), QStringLiteral("*"));
}

TEST_F(FolderScan, FilesOfAFolderComeInNameOrderLikeItsSubfolders) {
    // Made in neither name order nor its reverse, so no disk's own order passes by chance.
    for (const int n : {7, 1, 12, 3, 10, 5, 2, 11, 4, 9, 6, 8}) {
        // Names are zero-padded to two digits, e.g. 7 becomes lecture07.
        tmp.write(QStringLiteral("A/C/lecture%1.pptx").arg(n, 2, 10, QLatin1Char('0')));
    }
    // Lecture13 is expected after lecture12. A case-sensitive order would put 'L' before 'l', so
    // file order ignores case. ".kept" comes before "a" because '.' sorts before letters.
    tmp.write(QStringLiteral("A/C/Lecture13.PPTX"));

    scan(QStringLiteral("ppt*"));

    QStringList inC{at(QStringLiteral("C/c.pptm"))};
    for (int n = 1; n <= 12; ++n) {
        inC << at(QStringLiteral("C/lecture%1.pptx").arg(n, 2, 10, QLatin1Char('0')));
    }
    inC << at(QStringLiteral("C/Lecture13.PPTX"));
    EXPECT_EQ(list.paths(),
              QStringList({at(QStringLiteral(".kept.pptx")), at(QStringLiteral("a.pptx")),
                           at(QStringLiteral("B/b.PPT"))}) +
                  inC + QStringList{at(QStringLiteral("B/D/d.ppt"))});
}

// A second scan appends everything again, with no check against what is already listed.
TEST_F(FolderScan, ScanningTwiceListsEveryFileTwice) {
    scan(QStringLiteral("ppt*"));
    const QStringList once = list.paths();
    scan(QStringLiteral("ppt*"));
    EXPECT_EQ(list.paths(), once + once);
}

// No input answer is scripted, so the extension dialog is cancelled: only it is shown, nothing is
// stored and busy is never touched.
TEST_F(FolderScan, CancellingTheExtensionChangesNothing) {
    addFolder(dialogs, settings, busy, scans, lister);

    EXPECT_EQ(dialogs.kinds(), QStringList{QStringLiteral("input")});
    EXPECT_EQ(settings.readSetting(QStringLiteral("Extension"), QStringLiteral("unset")),
              QStringLiteral("unset"));
    EXPECT_TRUE(busy.changes.empty());
    EXPECT_EQ(list.listCount(), 0);
}

// The extension is stored before the folder is asked for, so it survives the folder cancel while
// LastFolder keeps its old value.
TEST_F(FolderScan, CancellingTheFolderKeepsTheNewExtensionOnly) {
    settings.writeSetting(QStringLiteral("LastFolder"), QStringLiteral("/previous"));
    dialogs.inputAnswers.push_back(QStringLiteral("odp"));

    addFolder(dialogs, settings, busy, scans, lister);

    EXPECT_EQ(settings.readSetting(QStringLiteral("Extension")), QStringLiteral("odp"));
    EXPECT_EQ(settings.readSetting(QStringLiteral("LastFolder")), QStringLiteral("/previous"));
    EXPECT_TRUE(busy.changes.empty());
    EXPECT_EQ(list.listCount(), 0);
}

// The fault key carries a trailing slash to match how the walk names folders. Failure 70 on the
// top folder lists nothing and shows no error, yet busy is still set and cleared.
TEST_F(FolderScan, AFolderThatCannotBeListedGivesNoneOfItsFiles) {
    lister.failAt(top + QLatin1Char('/'), test::FaultyLister::At::Listing, 70);

    scan(QStringLiteral("ppt*"));

    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(busy.changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

}  // namespace
}  // namespace dw
