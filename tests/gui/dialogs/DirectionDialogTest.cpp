/*
 * Drives DirectionDialog through its widgets. Each test opens a new dialog with open(), which
 * builds it over a ScriptedDialogs recorder and a temporary program folder, then calls startUp()
 * and show(). Tests find the two radio buttons and the OK button by object name, click them with
 * QTest, and read back choice(), result() and the pointer shape. The hand-pointer test opens once
 * with an empty program folder and once after copying a cursor file into it, so only the second
 * dialog has the hand pointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/dialogs/DirectionDialog.h"
#include "app/look/Twips.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

class DirectionDialogTest : public ::testing::Test {
  protected:
    // Every call builds a new dialog, so no choice or pointer state carries over between openings;
    // startUp() runs before show().
    std::unique_ptr<DirectionDialog> open() {
        auto dialog = std::make_unique<DirectionDialog>(dialogs, program.path());
        dialog->startUp();
        dialog->show();
        return dialog;
    }
    QRadioButton* option(DirectionDialog& f, const char* name) {
        return f.findChild<QRadioButton*>(QLatin1String(name));
    }
    QPushButton* ok(DirectionDialog& f) {
        return f.findChild<QPushButton*>(QStringLiteral("PushButton1"));
    }

    TempFolder program;
    // Records any message box the dialog would raise; the layout test expects none.
    ScriptedDialogs dialogs;
};

TEST_F(DirectionDialogTest, LayoutCaptionsAndTabOrder) {
    auto f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Image Option"));
    // Expected sizes and positions are given in twips and converted to pixels before comparing.
    EXPECT_EQ(f->size(), QSize(twipsToPixels(3705), twipsToPixels(1215)));
    EXPECT_EQ(option(*f, "Option1")->text(), QStringLiteral("Top to Bottom "));
    EXPECT_EQ(option(*f, "Option2")->text(), QStringLiteral("Left to Right"));
    EXPECT_EQ(ok(*f)->text(), QStringLiteral("OK"));
    EXPECT_EQ(option(*f, "Option1")->geometry(), twipsRect(135, 180, 1635, 420));
    EXPECT_EQ(option(*f, "Option2")->geometry(), twipsRect(1935, 180, 1635, 420));
    EXPECT_EQ(ok(*f)->geometry(), twipsRect(135, 675, 3465, 400));
    // Tab order runs Option1, then Option2, then OK.
    EXPECT_EQ(option(*f, "Option1")->nextInFocusChain(), option(*f, "Option2"));
    EXPECT_EQ(option(*f, "Option2")->nextInFocusChain(), ok(*f));
    EXPECT_TRUE(option(*f, "Option1")->isChecked());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DirectionDialogTest, OkRecordsTheChosenDirection) {
    struct Case {
        const char* select;
        qint16 expected;
    };
    // A null select clicks nothing, so the default Option1 gives 1; Option2 gives 2; clicking
    // Option1 on a new dialog also gives 1.
    for (const Case c : {Case{nullptr, 1}, Case{"Option2", 2}, Case{"Option1", 1}}) {
        auto f = open();  // every showing starts afresh with "Top to Bottom "
        EXPECT_TRUE(option(*f, "Option1")->isChecked());
        if (c.select != nullptr) {
            QTest::mouseClick(option(*f, c.select), Qt::LeftButton);
        }
        QTest::mouseClick(ok(*f), Qt::LeftButton);
        EXPECT_EQ(f->choice(), std::optional<qint16>(c.expected));
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(DirectionDialogTest, ClosingRecordsNothing) {
    auto f = open();
    QTest::mouseClick(option(*f, "Option2"), Qt::LeftButton);
    // Closing without OK leaves choice() empty even though Option2 was clicked first.
    f->close();
    EXPECT_EQ(f->choice(), std::nullopt);
}

TEST_F(DirectionDialogTest, HandPointerOverOkOnlyWithTheCursorFile) {
    // A buttonless move at (2, 2), sent straight to the widget.
    auto move = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    auto plain = open();
    EXPECT_FALSE(plain->hasHandPointer());
    move(ok(*plain));
    EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);

    // DW_RESOURCES_DIR joins the file name by string-literal concatenation.
    QFile cursor(QStringLiteral(DW_RESOURCES_DIR "/HAND-M.CUR"));
    ASSERT_TRUE(cursor.open(QIODevice::ReadOnly));
    program.write(QStringLiteral("HAND-M.CUR"), cursor.readAll());
    auto f = open();
    EXPECT_TRUE(f->hasHandPointer());
    move(ok(*f));
    EXPECT_EQ(f->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(f->cursor().hotSpot(), QPoint(5, 0));
    // Leaving OK for the dialog's own area brings back the arrow.
    move(f.get());
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
    // A pointer set on the dialog itself is not replaced by the hand when moving over OK.
    f->setCursor(Qt::WaitCursor);
    move(ok(*f));
    EXPECT_EQ(f->cursor().shape(), Qt::WaitCursor);
}

}  // namespace
}  // namespace dw::test
