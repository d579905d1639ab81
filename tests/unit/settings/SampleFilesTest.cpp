/*
 * Tests recordSampleFiles and loadSampleFiles against a program folder and a settings store, each
 * in its own temporary folder. Recording stores, under "Snapshot" and scrambled with kSampleKey,
 * the paths of the files in the program's Samples folder, joined by bars. Loading adds the files
 * that are still there and not listed yet to a QStringList through a SampleListTarget, then asks a
 * yes/no question through ScriptedDialogs. A yes answer shows an openFolder dialog. Each test runs
 * recording first and loading after it, since loading reads what recording stored.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "settings/SampleFiles.h"
#include "settings/Scramble.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

// A program folder in a temporary folder, its store, and a file list in a QStringList.
class SampleFilesTest : public ::testing::Test {
  protected:
    // The target's first function tells whether a path is already in the list, and its second adds
    // a path to it.
    SampleListTarget target() {
        return {[this](const QString& p) { return list.contains(p); },
                [this](const QString& p) { list << p; }};
    }
    // Reads the stored Snapshot and undoes its scrambling with the same key it was stored with.
    QString snapshot() const {
        return unscrambleText(store.readSetting(QStringLiteral("Snapshot")), kSampleKey);
    }

    test::TempFolder program;
    test::TempFolder config;
    // The store sits in a folder apart from the program folder, so the sample files are the only
    // files under Samples.
    SettingsStore store{config.file(QStringLiteral("settings.ini"))};
    test::ScriptedDialogs dialogs;
    QStringList list;
};

TEST_F(SampleFilesTest, RecordsEveryFileJoinedByBars) {
    program.write(QStringLiteral("Samples/A.pptx"), "a");
    program.write(QStringLiteral("Samples/B.ppt"), "b");
    program.mkdir(QStringLiteral("Samples/folder-is-not-a-file"));
    recordSampleFiles(store, program.path());
    QStringList parts = snapshot().split(QLatin1Char('|'));
    parts.sort();  // listing order is the directory's
    EXPECT_EQ(parts, QStringList({program.file(QStringLiteral("Samples/A.pptx")),
                                  program.file(QStringLiteral("Samples/B.ppt"))}));
    // A bar goes only between paths, so splitting gives no empty last item.
    EXPECT_FALSE(snapshot().endsWith(QLatin1Char('|')));
}

TEST_F(SampleFilesTest, NoSampleFolderRecordsTheEmptyText) {
    recordSampleFiles(store, program.path());
    // The default "absent" comes back only if nothing was stored, so an empty result shows that
    // the empty text was written.
    EXPECT_TRUE(store.readSetting(QStringLiteral("Snapshot"), QStringLiteral("absent")).isEmpty());
}

TEST_F(SampleFilesTest, LoadSkipsDeletedAndListedFilesAndAsksEveryTime) {
    const QString a = program.write(QStringLiteral("Samples/A.pptx"), "a");
    const QString b = program.write(QStringLiteral("Samples/B.odp"), "b");
    const QString c = program.write(QStringLiteral("Samples/notes.txt"), "c");
    recordSampleFiles(store, program.path());
    ASSERT_TRUE(QFile::remove(b));

    // One answer is queued for each of the two loads below, and no means no folder is opened.
    dialogs.yesNoAnswers = {false, false};
    loadSampleFiles(store, dialogs, program.path(), target());
    QStringList sorted = list;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({a, c}));  // any type is loaded; the deleted one is skipped

    loadSampleFiles(store, dialogs, program.path(), target());
    // The second load finds a and c already in the list, so it adds nothing, yet it asks its
    // question again.
    EXPECT_EQ(list.size(), 2);  // nothing twice
    EXPECT_EQ(dialogs.kinds(), QStringList({QStringLiteral("yesno"), QStringLiteral("yesno")}));
    EXPECT_EQ(dialogs.shown.at(0).text, kOpenSampleFolderQuestion);
}

TEST_F(SampleFilesTest, YesOpensTheSampleFolderAndNoLeavesItShut) {
    program.write(QStringLiteral("Samples/A.pptx"), "a");
    recordSampleFiles(store, program.path());
    // No on the first load and yes on the second, so only the second load shows the Samples
    // folder.
    dialogs.yesNoAnswers = {false, true};
    loadSampleFiles(store, dialogs, program.path(), target());
    EXPECT_EQ(dialogs.kinds(), QStringList({QStringLiteral("yesno")}));
    loadSampleFiles(store, dialogs, program.path(), target());
    ASSERT_EQ(dialogs.kinds().last(), QStringLiteral("openFolder"));
    EXPECT_EQ(dialogs.shown.back().text, program.file(QStringLiteral("Samples/")));
}

TEST_F(SampleFilesTest, AbsentSnapshotAddsNothingButStillAsks) {
    // Nothing was recorded, so there is no snapshot to load from, and the question still comes.
    loadSampleFiles(store, dialogs, program.path(), target());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(dialogs.kinds(), QStringList({QStringLiteral("yesno")}));
}

}  // namespace
}  // namespace dw
