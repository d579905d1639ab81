/*
 * Checks, against the shared corpus, that the folder scan and the expansion of dropped paths each
 * give exactly the files that an independent recursive QDirIterator walk finds. SetUp skips every
 * test when the corpus folder is missing. The first test scripts the dialogs with a name filter
 * and then the corpus folder, runs addFolder through background scans, and waits for them to go
 * idle before it compares. The second expands a drop of the corpus folder synchronously and
 * expects every file, unfiltered.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "filelist/BackgroundScans.h"
#include "filelist/BusyState.h"
#include "filelist/DroppedPaths.h"
#include "filelist/FolderScan.h"
#include "filelist/MemoryFileList.h"
#include "report/FailureSink.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace dw {
namespace {

QString corpusFolder() {
    const QString fromEnv = qEnvironmentVariable("DW_CORPUS");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    // DW_SOURCE_DIR is a string-literal macro joined to the suffix at compile time, and
    // absolutePath resolves the "..".
    return QDir(QStringLiteral(DW_SOURCE_DIR "/../shared/corpus")).absolutePath();
}

// Every file under folder whose name matches, found independently of the walk.
QStringList filesUnder(const QString& folder, const QStringList& nameFilters) {
    QStringList found;
    QDirIterator it(folder, nameFilters, QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << it.next();
    }
    // Sorted so that the comparison with the sorted scan result does not depend on walk order.
    found.sort();
    return found;
}

class CorpusScan : public ::testing::Test {
  protected:
    void SetUp() override {
        corpus = corpusFolder();
        if (!QFileInfo(corpus).isDir()) {
            GTEST_SKIP() << "no corpus at " << corpus.toStdString() << " (set DW_CORPUS)";
        }
    }
    QString corpus;
};

TEST_F(CorpusScan, FindsEveryPresentationOnce) {
    test::TempFolder tmp;
    test::ScriptedDialogs dialogs;
    SettingsStore settings(tmp.file(QStringLiteral("settings.ini")));
    MemoryFileList list;
    FlagBusyState busy;
    dialogs.inputAnswers.push_back(QStringLiteral("ppt*"));
    dialogs.folderAnswers.push_back(corpus);

    BackgroundScans scans(list, dialogs);
    addFolder(dialogs, settings, busy, scans);
    // Asserted so that a scan that never goes idle ends the test before a partly filled list is
    // compared.
    ASSERT_TRUE(test::waitFor([&] { return scans.idle(); }));

    QStringList got = list.paths();
    got.sort();
    // Both cases of the pattern are listed, so the expected set holds names such as a.pptx and
    // B.PPT alike.
    EXPECT_EQ(got, filesUnder(corpus, {QStringLiteral("*.ppt*"), QStringLiteral("*.PPT*")}));
    // Without this, an empty scan and an empty walk would compare equal and pass.
    EXPECT_FALSE(got.isEmpty());
    EXPECT_FALSE(busy.isBusy());
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(CorpusScan, ADroppedCorpusGivesEveryFile) {
    test::ScriptedDialogs dialogs;
    ReportBoxes reports(dialogs);
    MemoryFileList list;

    expandDroppedPaths({corpus}, list, reports);

    QStringList got = list.paths();
    got.sort();
    // An empty filter list makes QDirIterator match every file, so each file of any kind must come
    // through the drop.
    EXPECT_EQ(got, filesUnder(corpus, {}));
}

}  // namespace
}  // namespace dw
