/*
 * Exercises a loaded MainWindow's option controls, progress bar and mouse pointer, and reads back
 * the widgets and the settings store after each action. MainWindowOptions loads in SetUp.
 * MainWindowPointer first copies the hand cursor from the resources into the program folder, then
 * loads and shows the window so mouse moves land on laid-out widgets. MainWindowWithoutCursorFile
 * loads with no cursor file. Moves reach widgets through sendEvent, which handles each one before
 * returning.
 */
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "app/MainWindowFixture.h"
#include "job/SaveModes.h"
#include "settings/Scramble.h"

namespace dw::test {
namespace {

class MainWindowOptions : public MainWindowFixture {
  protected:
    // A failed load stops each test here, before its body runs against a half-built window.
    void SetUp() override { ASSERT_TRUE(load()); }
};

TEST_F(MainWindowOptions, OptionClicksWriteBothStatesAndSwitchTheFolderBox) {
    // Choosing the beside-source option stores both option keys as True/False text and greys out
    // the folder box and its chooser button; choosing the folder option reverses all four.
    QTest::mouseClick(besideSourceOption(), Qt::LeftButton);
    EXPECT_TRUE(besideSourceOption()->isChecked());
    EXPECT_EQ(read("Option1"), QStringLiteral("False"));
    EXPECT_EQ(read("Option2"), QStringLiteral("True"));
    EXPECT_FALSE(folderEdit()->isEnabled());
    EXPECT_FALSE(button("PushButton4")->isEnabled());

    QTest::mouseClick(toFolderOption(), Qt::LeftButton);
    EXPECT_EQ(read("Option1"), QStringLiteral("True"));
    EXPECT_EQ(read("Option2"), QStringLiteral("False"));
    EXPECT_TRUE(folderEdit()->isEnabled());
    EXPECT_TRUE(button("PushButton4")->isEnabled());
}

TEST_F(MainWindowOptions, SliderComboAndFolderAreWrittenAtOnce) {
    // The slider is set in code, not dragged, and the frame title, the Slider1 key and quality()
    // are still expected to change at once.
    qualitySlider()->setValue(60);
    EXPECT_EQ(frame("Frame3")->title(), QStringLiteral("Output JPG image quality: 60%"));
    EXPECT_EQ(read("Slider1"), QStringLiteral("60"));
    EXPECT_EQ(window->quality(), 60);

    saveModeBox()->setCurrentIndex(1);
    EXPECT_EQ(read("Combo"), QStringLiteral("1"));
    EXPECT_EQ(window->saveModeText(), kModeAllSlidesOneImage);

    // The edited folder is written on each change and exactly as typed, with no separator
    // appended.
    folderEdit()->setText(QStringLiteral("/no/slash/added"));
    EXPECT_EQ(read("Folder"), QStringLiteral("/no/slash/added"));
}

TEST_F(MainWindowOptions, FolderButtonNormalisesTheChosenFolder) {
    struct Case {
        QString chosen;  // what the folder chooser returns ("" = cancel)
        QString expected;
    };
    // The folder chooser's answer is checked three ways: a plain folder gains a slash, the root
    // keeps its single slash, and an empty answer (cancel) keeps the desktop text.
    const Case cases[] = {
        {QStringLiteral("/home/a"), QStringLiteral("/home/a/")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QString(), desktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Each case starts from the desktop text, so the cancel case has a known value that must
        // survive.
        folderEdit()->setText(desktop);
        dialogs.folderAnswers = {c.chosen};
        QTest::mouseClick(button("PushButton4"), Qt::LeftButton);
        EXPECT_EQ(folderEdit()->text(), c.expected);
        EXPECT_EQ(read("Folder"), c.expected);
        ASSERT_FALSE(dialogs.folderCalls.empty());
        // The first argument recorded for the chooser is its title.
        EXPECT_EQ(dialogs.folderCalls.back().front(), QStringLiteral("Select Folder"));
    }
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(MainWindowOptions, SampleButtonLoadsWhatIsLeftOnceAndAsksEachTime) {
    const QString a = program.write(QStringLiteral("Samples/A.pptx"), "a");
    const QString b = program.write(QStringLiteral("Samples/B.odp"), "b");
    // Both sample paths, joined by a bar, are scrambled into the Snapshot key; deleting B
    // afterwards leaves only A on disk.
    write("Snapshot", scrambleText(a + QLatin1Char('|') + b, kSampleKey));
    ASSERT_TRUE(QFile::remove(b));
    // The first click is answered no and the second yes. Both clicks ask, the list still holds
    // only A, and the samples folder is opened last.
    dialogs.yesNoAnswers = {false, true};
    QTest::mouseClick(button("PushButton8"), Qt::LeftButton);
    QTest::mouseClick(button("PushButton8"), Qt::LeftButton);
    EXPECT_EQ(window->listCount(), 1);
    // Positions in the list start at 1.
    EXPECT_EQ(window->listPathAt(1), a);
    EXPECT_EQ(dialogs.kinds(), QStringList({QStringLiteral("yesno"), QStringLiteral("yesno"),
                                            QStringLiteral("openFolder")}));
    EXPECT_EQ(QDir::cleanPath(dialogs.shown.back().text), program.file(QStringLiteral("Samples")));
}

TEST_F(MainWindowOptions, ProgressShowsValueAndCaption) {
    // A third of 100 shows as 33, and an over-range 400 is clamped to the maximum of 100.
    window->setProgressValue(100.0 / 3);
    window->setProgressCaption(QStringLiteral("Processing: 100% sure.pptx"));
    EXPECT_EQ(progressBar()->value(), 33);
    EXPECT_EQ(progressBar()->text(), QStringLiteral("Processing: 100% sure.pptx"));
    window->setProgressValue(400);  // a list that shrank under the run
    EXPECT_EQ(progressBar()->value(), 100);
}

// The pointer: hand over buttons, arrow over the background and frames, never while busy.
class MainWindowPointer : public MainWindowFixture {
  protected:
    void SetUp() override {
        // The resources folder macro has to be a string literal, since it is joined to the file
        // name by the compiler.
        QFile cursor(QStringLiteral(DW_RESOURCES_DIR "/HAND-M.CUR"));
        ASSERT_TRUE(cursor.open(QIODevice::ReadOnly));
        program.write(QStringLiteral("HAND-M.CUR"), cursor.readAll());
        ASSERT_TRUE(load());
        window->show();
    }
    void moveOver(QWidget* widget, QPoint at = {2, 2}) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    Qt::CursorShape shape() const { return window->cursor().shape(); }
};

// Each button is reached from the window background, which shows the arrow, so every hand is shown
// to come from the button itself.
TEST_F(MainWindowPointer, HandOverButtonsArrowOverBackgroundAndFrames) {
    for (const char* name : {"PushButton1", "PushButton2", "PushButton4", "PushButton5",
                             "PushButton7", "PushButton8"}) {
        SCOPED_TRACE(name);
        moveOver(window.get(), {1, 1});
        EXPECT_EQ(shape(), Qt::ArrowCursor);
        moveOver(button(name));
        // A cursor built from the HAND-M.CUR file reports BitmapCursor.
        EXPECT_EQ(shape(), Qt::BitmapCursor);
    }
    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4"}) {
        SCOPED_TRACE(name);
        moveOver(button("PushButton1"));
        // The point sits three pixels from the frame's lower-left corner, clear of the title.
        moveOver(frame(name), {3, frame(name)->height() - 3});
        EXPECT_EQ(shape(), Qt::ArrowCursor);
    }
    // Other controls leave the pointer as it is.
    moveOver(button("PushButton1"));
    moveOver(qualitySlider());
    moveOver(saveModeBox());
    EXPECT_EQ(shape(), Qt::BitmapCursor);
    // The list resets it.
    auto* list = control<QTreeWidget>("ListView1");
    moveOver(list->viewport(), {5, 5});
    EXPECT_EQ(shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowPointer, BusyPointerStaysWhateverTheMouseCrosses) {
    // setBusy(true) pins the wait pointer over buttons, frames and background; after
    // setBusy(false) the next button brings the hand back.
    window->setBusy(true);
    EXPECT_TRUE(window->isBusy());
    moveOver(button("PushButton2"));
    moveOver(frame("Frame1"), {3, 3});
    moveOver(window.get(), {1, 1});
    EXPECT_EQ(shape(), Qt::WaitCursor);
    window->setBusy(false);
    EXPECT_FALSE(window->isBusy());
    moveOver(button("PushButton2"));
    EXPECT_EQ(shape(), Qt::BitmapCursor);
}

using MainWindowWithoutCursorFile = MainWindowFixture;

// This fixture writes no cursor file before loading, so a button leaves the pointer an arrow.
TEST_F(MainWindowWithoutCursorFile, ButtonsKeepTheNormalPointer) {
    ASSERT_TRUE(load());
    window->show();
    // The screen position is simply given the same value as the local one here.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button("PushButton1"), &move);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace dw::test
