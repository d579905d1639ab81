/*
 * Checks what the main window does when it loads, before any run: the defaults on an empty
 * settings store, where each control is placed, stored choices being restored, and bad or damaged
 * stored values being handled. Each test first sets up the settings store or the program folder
 * through the fixture, then calls load(), then inspects the controls, the recorded dialogs and the
 * store as read back. Errors during load are recorded as boxes whose text names the step that
 * failed, and load carries on with the later steps. Further tests cover the sample snapshot, the
 * skin and cursor files, closing the window, and paths handed in at start.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTreeWidget>

#include "app/MainWindowFixture.h"
#include "app/look/Twips.h"
#include "filelist/StartPaths.h"
#include "job/SaveModes.h"
#include "settings/Scramble.h"
#include "support/WaitFor.h"

namespace dw::test {
namespace {

using MainWindowStart = MainWindowFixture;

// With nothing stored, the defaults are shown and some are written straight back: Combo as 0 and
// Folder as the desktop.
TEST_F(MainWindowStart, FirstStartWithAnEmptyStore) {
    ASSERT_TRUE(load());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dapplewick"));
    EXPECT_EQ(saveModeBox()->count(), 5);
    EXPECT_EQ(saveModeBox()->currentIndex(), 0);
    EXPECT_EQ(saveModeBox()->currentText(), kModeEachSlide);
    EXPECT_EQ(folderEdit()->text(), desktop);
    EXPECT_EQ(qualitySlider()->value(), 85);
    EXPECT_EQ(frame("Frame3")->title(), QStringLiteral("Output JPG image quality: 85%"));
    EXPECT_TRUE(toFolderOption()->isChecked());
    EXPECT_FALSE(besideSourceOption()->isChecked());
    EXPECT_TRUE(frame("Frame4")->isEnabled());
    EXPECT_EQ(read("Snapshot"), QString());  // written, empty: no sample folder here
    EXPECT_EQ(read("Combo"), QStringLiteral("0"));
    EXPECT_EQ(read("Folder"), desktop);
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_EQ(progressBar()->text(), QStringLiteral("Progress Bar"));
    auto* list = control<QTreeWidget>("ListView1");
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("PowerPoint File(s)"));
    EXPECT_EQ(list->columnWidth(0), 433);
    // There is no skin or hand cursor without their files in the program folder.
    EXPECT_FALSE(window->skinApplied());
    EXPECT_FALSE(window->hasHandPointer());
}

TEST_F(MainWindowStart, ControlsSitWhereTheyWereDesigned) {
    ASSERT_TRUE(load());
    struct Placed {
        const char* name;
        QRect twips;
    };
    // Each rectangle is in twips relative to the control's parent, as Qt geometry is: Slider1 sits
    // in Frame3, Option1, Option2 and Frame4 in Frame1, and Text3 and PushButton4 in Frame4.
    const Placed table[] = {
        {"ListView1", {120, 120, 7800, 2535}},    {"PushButton1", {120, 2750, 3840, 405}},
        {"PushButton5", {4080, 2750, 3840, 405}}, {"PushButton7", {120, 3260, 3840, 405}},
        {"PushButton8", {4080, 3260, 3840, 405}}, {"Frame2", {120, 3705, 7800, 780}},
        {"Frame3", {120, 4550, 7800, 885}},       {"Slider1", {120, 240, 7560, 540}},
        {"Frame1", {120, 5490, 7800, 1815}},      {"Option1", {240, 300, 3615, 255}},
        {"Frame4", {480, 510, 6840, 810}},        {"Text3", {240, 300, 5670, 345}},
        {"PushButton4", {6000, 300, 600, 345}},   {"Option2", {240, 1410, 3615, 255}},
        {"PushButton2", {120, 7430, 7800, 405}},  {"ProgressBar1", {120, 7950, 7800, 405}},
    };
    for (const Placed& p : table) {
        const QWidget* w = control<QWidget>(p.name);
        EXPECT_EQ(w->geometry(),
                  twipsRect(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height()))
            << p.name;
    }
    // The outer width is 120 + 7800 + 120 = 8040 twips, which at 15 twips a pixel is 536.
    EXPECT_EQ(window->size(), QSize(536, 565));
    // The parent checks pin down the frame nesting that the relative rectangles above depend on.
    EXPECT_EQ(saveModeBox()->parent(), frame("Frame2"));
    EXPECT_EQ(folderEdit()->parent(), frame("Frame4"));
    EXPECT_EQ(frame("Frame4")->parent(), frame("Frame1"));
    EXPECT_EQ(button("PushButton2")->text(), QStringLiteral("Start Saving As JPG"));
    EXPECT_EQ(button("PushButton4")->text(), QStringLiteral("..."));
    EXPECT_DOUBLE_EQ(button("PushButton1")->font().pointSizeF(), 11.25);
    EXPECT_TRUE(window->font().bold());
    EXPECT_TRUE(control<QWidget>("ListView1")
                    ->toolTip()
                    .startsWith(QStringLiteral(
                        "Drag and drop files here. Double-click item to remove it.")));
}

// Combo 4 selects kModeXSlide; with both options stored False, neither is checked and Frame4 is
// disabled, since nothing forces one of them on.
TEST_F(MainWindowStart, RestoresStoredChoices) {
    write("Combo", QStringLiteral("4"));
    write("Folder", QStringLiteral("/srv/out/"));
    write("Slider1", QStringLiteral("60"));
    write("Option1", QStringLiteral("False"));
    write("Option2", QStringLiteral("False"));
    ASSERT_TRUE(load());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(saveModeBox()->currentText(), kModeXSlide);
    EXPECT_EQ(folderEdit()->text(), QStringLiteral("/srv/out/"));
    EXPECT_EQ(frame("Frame3")->title(), QStringLiteral("Output JPG image quality: 60%"));
    EXPECT_FALSE(toFolderOption()->isChecked());
    EXPECT_FALSE(besideSourceOption()->isChecked());
    EXPECT_FALSE(frame("Frame4")->isEnabled());
}

// With beside-source stored, the folder box and its browse button are disabled, and the stored
// options read back unchanged after load.
TEST_F(MainWindowStart, StoredBesideSourceOpensWithTheFolderBoxDisabled) {
    write("Option1", QStringLiteral("False"));
    write("Option2", QStringLiteral("True"));
    ASSERT_TRUE(load());
    EXPECT_FALSE(toFolderOption()->isChecked());
    EXPECT_TRUE(besideSourceOption()->isChecked());
    EXPECT_FALSE(folderEdit()->isEnabled());
    EXPECT_FALSE(button("PushButton4")->isEnabled());
    EXPECT_EQ(read("Option1"), QStringLiteral("False"));
    EXPECT_EQ(read("Option2"), QStringLiteral("True"));
}

TEST_F(MainWindowStart, BadStoredValuesAreReportedAtTheirStepsAndTheRestGoesOn) {
    struct Case {
        const char* key;
        const char* value;
        int step;
    };
    // Out-of-range, non-numeric and negative indices for Combo, a zero or non-numeric quality, and
    // option text that is not a boolean each fail at their own step.
    const Case cases[] = {
        {"Combo", "7", 146},       {"Combo", "abc", 146},  {"Combo", "-2", 146},
        {"Combo", "99999", 146},   {"Slider1", "0", 150},  {"Slider1", "x", 150},
        {"Option1", "maybe", 154}, {"Option2", "2x", 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        dialogs.shown.clear();
        // Removing the store leaves each case with only its one bad key, so exactly one error is
        // expected.
        QFile::remove(store.fileName());
        write(c.key, QLatin1String(c.value));
        ASSERT_TRUE(load());
        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_TRUE(dialogs.errors().front().contains(
            QStringLiteral("in Tarnwick2021/08/31.Form1.Form_Load at line ") +
            QString::number(c.step)));
        EXPECT_EQ(folderEdit()->text(), desktop);  // the later steps still ran
        // A failed Combo step leaves the box with no selection at all, not the default 0.
        if (c.step == 146) {
            EXPECT_EQ(saveModeBox()->currentIndex(), -1);
        }
    }
}

// Bytes that are not a readable settings file: load uses the defaults with no box, keeps the bad
// file byte for byte as settings.ini.damaged, and writes a fresh store.
TEST_F(MainWindowStart, ADamagedSettingsFileGivesTheDefaultsAndNoReport) {
    QByteArray noise;
    // A fixed sequence, so the kept copy can be compared exactly.
    for (int i = 0; i < 256; ++i) {
        noise.append(static_cast<char>((i * 167 + 13) % 256));
    }
    config.write(QStringLiteral("settings.ini"), noise);
    ASSERT_TRUE(load());
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(saveModeBox()->currentIndex(), 0);
    EXPECT_EQ(folderEdit()->text(), desktop);
    EXPECT_EQ(qualitySlider()->value(), 85);
    EXPECT_TRUE(toFolderOption()->isChecked());
    QFile kept(config.file(QStringLiteral("settings.ini.damaged")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), noise);
    EXPECT_EQ(read("Folder"), desktop);
}

// -1 is the combo box's own value for no selection, so it loads without error, unlike -2 in the
// bad-values cases.
TEST_F(MainWindowStart, NoSelectionStoredAsMinusOneIsNoFailure) {
    write("Combo", QStringLiteral("-1"));
    ASSERT_TRUE(load());
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(saveModeBox()->currentIndex(), -1);
}

// Snapshot stays empty while the Samples folder holds no deck; once a deck is found it is stored
// scrambled with kSampleKey and is not replaced when more samples appear.
TEST_F(MainWindowStart, RecordsTheSamplesOnceAndAgainWhileThereAreNone) {
    ASSERT_TRUE(load());
    EXPECT_EQ(read("Snapshot"), QString());
    const QString deck = program.write(QStringLiteral("Samples/Deck.pptx"), "x");
    ASSERT_TRUE(load());  // the next start tries again, and finds it
    EXPECT_EQ(unscrambleText(read("Snapshot"), kSampleKey), deck);
    program.write(QStringLiteral("Samples/Later.odp"), "y");
    ASSERT_TRUE(load());  // recorded for good
    EXPECT_EQ(unscrambleText(read("Snapshot"), kSampleKey), deck);
}

// The skin file x/o.cjs becomes part of the window's style sheet, and the cursor is copied from
// the bundled resources so that it is a real cursor file.
TEST_F(MainWindowStart, SkinAndHandPointerComeFromTheProgramFolder) {
    program.write(QStringLiteral("x/o.cjs"), "QPushButton { color: red; }");
    QFile cursor(QStringLiteral(DW_RESOURCES_DIR "/HAND-M.CUR"));
    ASSERT_TRUE(cursor.open(QIODevice::ReadOnly));
    program.write(QStringLiteral("HAND-M.CUR"), cursor.readAll());
    ASSERT_TRUE(load());
    EXPECT_TRUE(window->skinApplied());
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("color: red")));
    EXPECT_TRUE(window->hasHandPointer());
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// The thumb is the darker part of a scroll bar, as everywhere else on the desktop.
TEST_F(MainWindowStart, TheSkinsScrollBarsShowADarkThumbOnALightTrough) {
    // The test uses the skin shipped in the resources, not a made-up one.
    QFile skin(QStringLiteral(DW_RESOURCES_DIR "/x/o.cjs"));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    program.write(QStringLiteral("x/o.cjs"), skin.readAll());
    ASSERT_TRUE(load());
    ASSERT_TRUE(window->skinApplied());
    auto* list = control<QTreeWidget>("ListView1");
    for (int i = 1; i <= 200; ++i) {
        list->addTopLevelItem(
            new QTreeWidgetItem({QStringLiteral("/talks/lecture%1.pptx").arg(i)}));
    }
    list->setColumnWidth(0, 3000);  // wider than the list: a horizontal bar too
    window->show();
    // Lets layout run so both bars are shown and sized before the grab.
    QCoreApplication::processEvents();

    for (QScrollBar* bar : {list->verticalScrollBar(), list->horizontalScrollBar()}) {
        SCOPED_TRACE(bar->orientation() == Qt::Vertical ? "vertical" : "horizontal");
        ASSERT_TRUE(bar->isVisible());
        bar->setValue((bar->minimum() + bar->maximum()) / 2);  // the thumb in the middle
        const QImage image = bar->grab().toImage();
        const bool vertical = bar->orientation() == Qt::Vertical;
        const int length = vertical ? image.height() : image.width();
        // Reads the grey level at a fraction of the bar's length, through the middle of its width;
        // on a 200-pixel vertical bar, for example, 0.15 reads row 30.
        auto greyAt = [&](double along) {
            const int at = static_cast<int>(along * length);
            const QPoint p =
                vertical ? QPoint(image.width() / 2, at) : QPoint(at, image.height() / 2);
            return qGray(image.pixel(p));
        };
        const int thumb = greyAt(0.5);
        // The thumb must be more than 40 grey levels darker than the trough at both 15% and 85% of
        // the length, points well away from the centred thumb.
        for (const double trough : {0.15, 0.85}) {
            EXPECT_LT(thumb + 40, greyAt(trough)) << "trough at " << trough;
        }
    }
}

// A hidden file and a folder named o.cjs are both ignored as skins, and a file that is not a
// cursor gives one error naming step 104, yet load still finishes with Combo at 0.
TEST_F(MainWindowStart, HiddenSkinDoesNotCountAndABrokenCursorIsReportedAtStep104) {
    program.write(QStringLiteral("x/.o.cjs"), "QWidget { color: red; }");
    program.mkdir(QStringLiteral("x/o.cjs"));  // a folder by that name is no skin either
    program.write(QStringLiteral("HAND-M.CUR"), "not a cursor");
    ASSERT_TRUE(load());
    EXPECT_FALSE(window->skinApplied());
    EXPECT_FALSE(window->hasHandPointer());
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().front().contains(QStringLiteral("Form_Load at line 104")));
    EXPECT_EQ(saveModeBox()->currentIndex(), 0);
}

TEST_F(MainWindowStart, MissingPresentationApplicationEndsTheStart) {
    // With no presentation application, load returns false and the start goes no further.
    installed = false;
    EXPECT_FALSE(load());
}

TEST_F(MainWindowStart, ClosingTheWindowEndsTheProgram) {
    ASSERT_TRUE(load());
    window->show();
    window->close();
    // Closing the window must call the end-program hook exactly once.
    EXPECT_EQ(endProgramCalls, 1);
}

TEST_F(MainWindowStart, StartedWithFilesAndAFolderListsThemAsADropWould) {
    // What a file manager's "Open with" passes: files and folders, after the program's name.
    TempFolder given;
    const QString deck = given.write(QStringLiteral("talk.pptx"));
    const QString report = given.write(QStringLiteral("report.docx"));
    const QString folder = given.mkdir(QStringLiteral("decks"));
    given.write(QStringLiteral("decks/b.ppt"));
    given.write(QStringLiteral("decks/A.pptx"));
    given.write(QStringLiteral("decks/notes.txt"));
    given.write(QStringLiteral("decks/~$A.pptx"));        // PowerPoint's owner file
    given.write(QStringLiteral("decks/.~lock.A.pptx#"));  // LibreOffice's lock file
    given.write(QStringLiteral("decks/sub/c.odp"));
    given.write(QStringLiteral("decks/.hidden/d.pptx"));  // a hidden folder
    ASSERT_TRUE(load());

    // The bare report.docx is a relative path, so the current folder is the temp folder while the
    // paths are added, and it is restored straight after.
    const QString before = QDir::currentPath();
    QDir::setCurrent(given.path());
    // The first argument is the program's name and is not listed.
    addStartPaths({QStringLiteral("dapplewick"), deck, folder, QStringLiteral("report.docx")},
                  window->fileList().scans());
    QDir::setCurrent(before);
    // Folder scans run in the background, so the list is read only once they are idle.
    ASSERT_TRUE(waitFor([&] { return window->fileList().scans().idle(); }));

    QStringList listed;
    // listPathAt counts from 1.
    for (int i = 1; i <= window->listCount(); ++i) {
        listed << window->listPathAt(i);
    }
    // The listed order follows the arguments, with the folder's files expanded in place, A before
    // b; the owner file, the lock file and the file in the hidden folder are left out, while
    // notes.txt and report.docx are kept whatever their type.
    EXPECT_EQ(listed,
              QStringList({deck, folder + QStringLiteral("/A.pptx"),
                           folder + QStringLiteral("/b.ppt"), folder + QStringLiteral("/notes.txt"),
                           folder + QStringLiteral("/sub/c.odp"), report}));
    EXPECT_EQ(control<QTreeWidget>("ListView1")->topLevelItemCount(), 6);
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace dw::test
