/*
 * Drives a loaded Form1 through its option controls, progress bar and mouse pointer, and checks
 * the widgets and the settings store after each step. The option tests load in SetUp. The pointer
 * tests first copy the hand cursor file into the program folder, then load and show the window so
 * that mouse moves reach laid-out widgets. A third group loads with no cursor file at all. Moves
 * are delivered with sendEvent, which handles them before it returns.
 */
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "app/Form1Fixture.h"
#include "conversion/SaveModes.h"
#include "settings/Scramble.h"

namespace dw::test {
namespace {

class Form1Options : public Form1Fixture {
  protected:
    void SetUp() override { ASSERT_TRUE(load()); }
};

TEST_F(Form1Options, OptionClicksWriteBothStatesAndSwitchTheFolderBox) {
    // One click is expected to write both option keys as True/False text and to disable the folder
    // box and its button.
    QTest::mouseClick(option2(), Qt::LeftButton);
    EXPECT_TRUE(option2()->isChecked());
    EXPECT_EQ(read("Option1"), QStringLiteral("False"));
    EXPECT_EQ(read("Option2"), QStringLiteral("True"));
    EXPECT_FALSE(text3()->isEnabled());
    EXPECT_FALSE(button("PushButton4")->isEnabled());

    QTest::mouseClick(option1(), Qt::LeftButton);
    EXPECT_EQ(read("Option1"), QStringLiteral("True"));
    EXPECT_EQ(read("Option2"), QStringLiteral("False"));
    EXPECT_TRUE(text3()->isEnabled());
    EXPECT_TRUE(button("PushButton4")->isEnabled());
}

TEST_F(Form1Options, SliderComboAndFolderAreWrittenAtOnce) {
    // setValue emits the slider's change signal without any click, and the frame title, the stored
    // key and Quality() are all expected to follow.
    slider1()->setValue(60);
    EXPECT_EQ(frame("Frame3")->title(), QStringLiteral("Output JPG image quality: 60%"));
    EXPECT_EQ(read("Slider1"), QStringLiteral("60"));
    EXPECT_EQ(form->Quality(), 60);

    combo1()->setCurrentIndex(1);
    EXPECT_EQ(read("Combo"), QStringLiteral("1"));
    EXPECT_EQ(form->SaveModeText(), kModeAllSlidesOneImage);

    // Typed text is stored as it stands, with no slash added; only the folder button adds one.
    text3()->setText(QStringLiteral("/no/slash/added"));
    EXPECT_EQ(read("Folder"), QStringLiteral("/no/slash/added"));
}

TEST_F(Form1Options, FolderButtonNormalisesTheChosenFolder) {
    struct Case {
        QString chosen;  // what the folder chooser returns ("" = cancel)
        QString expected;
    };
    // A chosen folder gains a trailing slash, the root stays a single slash, and a cancel leaves
    // the box at the desktop value set just before the click.
    const Case cases[] = {
        {QStringLiteral("/home/a"), QStringLiteral("/home/a/")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QString(), desktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        text3()->setText(desktop);
        dialogs.folderAnswers = {c.chosen};
        QTest::mouseClick(button("PushButton4"), Qt::LeftButton);
        EXPECT_EQ(text3()->text(), c.expected);
        EXPECT_EQ(read("Folder"), c.expected);
        ASSERT_FALSE(dialogs.folderCalls.empty());
        EXPECT_EQ(dialogs.folderCalls.back().front(), QStringLiteral("Select Folder"));
    }
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(Form1Options, SampleButtonLoadsWhatIsLeftOnceAndAsksEachTime) {
    const QString a = program.write(QStringLiteral("Samples/A.pptx"), "a");
    const QString b = program.write(QStringLiteral("Samples/B.odp"), "b");
    // The snapshot holds both sample paths joined by a bar and scrambled with the sample key. B is
    // then deleted, so only A is still there to load.
    write("Snapshot", ScrambleText(a + QLatin1Char('|') + b, kSampleKey));
    ASSERT_TRUE(QFile::remove(b));
    // Two clicks with the answers no, then yes. Both clicks ask, the list ends with A alone, and
    // the last dialog opens the samples folder.
    dialogs.yesNoAnswers = {false, true};
    QTest::mouseClick(button("PushButton8"), Qt::LeftButton);
    QTest::mouseClick(button("PushButton8"), Qt::LeftButton);
    EXPECT_EQ(form->ListCount(), 1);
    // List positions count from 1 here.
    EXPECT_EQ(form->ListPathAt(1), a);
    EXPECT_EQ(dialogs.kinds(), QStringList({QStringLiteral("yesno"), QStringLiteral("yesno"),
                                            QStringLiteral("openFolder")}));
    EXPECT_EQ(QDir::cleanPath(dialogs.shown.back().text), program.file(QStringLiteral("Samples")));
}

TEST_F(Form1Options, ProgressShowsValueAndCaption) {
    // 100/3 is about 33.33 and is shown as 33; 400 is held at the bar's top value of 100.
    form->SetProgressValue(100.0 / 3);
    form->SetProgressCaption(QStringLiteral("Processing: 100% sure.pptx"));
    EXPECT_EQ(progressBar1()->value(), 33);
    EXPECT_EQ(progressBar1()->text(), QStringLiteral("Processing: 100% sure.pptx"));
    form->SetProgressValue(400);  // a list that shrank under the run
    EXPECT_EQ(progressBar1()->value(), 100);
}

// The pointer: hand over buttons, arrow over the background and frames, never while busy.
class Form1Pointer : public Form1Fixture {
  protected:
    void SetUp() override {
        // DW_RESOURCES_DIR must expand to a string literal so that it joins the file name at
        // compile time.
        QFile cursor(QStringLiteral(DW_RESOURCES_DIR "/HAND-M.CUR"));
        ASSERT_TRUE(cursor.open(QIODevice::ReadOnly));
        program.write(QStringLiteral("HAND-M.CUR"), cursor.readAll());
        ASSERT_TRUE(load());
        form->show();
    }
    void moveOver(QWidget* widget, QPoint at = {2, 2}) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    Qt::CursorShape shape() const { return form->cursor().shape(); }
};

TEST_F(Form1Pointer, HandOverButtonsArrowOverBackgroundAndFrames) {
    for (const char* name : {"PushButton1", "PushButton2", "PushButton4", "PushButton5",
                             "PushButton7", "PushButton8"}) {
        SCOPED_TRACE(name);
        // Going back over the background first resets the pointer to the arrow, so each hand seen
        // afterwards comes from that button.
        moveOver(form.get(), {1, 1});
        EXPECT_EQ(shape(), Qt::ArrowCursor);
        moveOver(button(name));
        // The hand read from the cursor file is a bitmap cursor, hence BitmapCursor rather than a
        // named shape.
        EXPECT_EQ(shape(), Qt::BitmapCursor);
    }
    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4"}) {
        SCOPED_TRACE(name);
        moveOver(button("PushButton1"));
        // A point three pixels in from the frame's bottom-left corner, away from its title row.
        moveOver(frame(name), {3, frame(name)->height() - 3});
        EXPECT_EQ(shape(), Qt::ArrowCursor);
    }
    // Other controls leave the pointer as it is.
    moveOver(button("PushButton1"));
    moveOver(slider1());
    moveOver(combo1());
    EXPECT_EQ(shape(), Qt::BitmapCursor);
    // The list resets it.
    auto* list = control<QTreeWidget>("ListView1");
    moveOver(list->viewport(), {5, 5});
    EXPECT_EQ(shape(), Qt::ArrowCursor);
}

TEST_F(Form1Pointer, BusyPointerStaysWhateverTheMouseCrosses) {
    // While busy, the wait pointer survives buttons, frames and background alike; clearing busy
    // lets the next button show the hand again.
    form->SetBusy(true);
    EXPECT_TRUE(form->IsBusy());
    moveOver(button("PushButton2"));
    moveOver(frame("Frame1"), {3, 3});
    moveOver(form.get(), {1, 1});
    EXPECT_EQ(shape(), Qt::WaitCursor);
    form->SetBusy(false);
    EXPECT_FALSE(form->IsBusy());
    moveOver(button("PushButton2"));
    EXPECT_EQ(shape(), Qt::BitmapCursor);
}

using Form1WithoutCursorFile = Form1Fixture;

// No HAND-M.CUR is written to the program folder, so passing over a button leaves the arrow.
TEST_F(Form1WithoutCursorFile, ButtonsKeepTheNormalPointer) {
    ASSERT_TRUE(load());
    form->show();
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button("PushButton1"), &move);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace dw::test
