// The window's room, place, keys and names: what a weekly user leans on beside the designed
// controls.
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QShortcut>
#include <QTest>
#include <QTreeWidget>

#include "app/MainWindowFixture.h"
#include "app/report/RunReportPanel.h"

namespace dw::test {
namespace {

// Fixture for the layout tests, which measure geometry that only settles once the window is shown.
class MainWindowRoom : public MainWindowFixture {
  protected:
    // Shows the window even when load fails, and returns load's result so the test can assert on
    // it first.
    bool loadShown() {
        const bool loaded = load();
        window->show();
        return loaded;
    }
};

TEST_F(MainWindowRoom, ALargerWindowGivesTheListItsRoomAndAShorterOneKeepsStartOnScreen) {
    ASSERT_TRUE(loadShown());
    auto* list = control<QTreeWidget>("ListView1");
    const QRect list0 = list->geometry();
    const int column0 = list->columnWidth(0);
    // Growing from the designed 536 by 565 to 800 by 900 adds 264 pixels of width and 335 of
    // height, and the list and its first column take all of both.
    window->resize(800, 900);
    EXPECT_EQ(list->width(), list0.width() + 264);
    EXPECT_EQ(list->height(), list0.height() + 335);
    EXPECT_EQ(list->columnWidth(0), column0 + 264);
    // Every row keeps its margins and follows the list down; the two button columns share the
    // width.
    EXPECT_EQ(progressBar()->geometry().bottom(), 900 - 8 - 1);
    // An 8-pixel margin on each side: 800 - 16 = 784.
    EXPECT_EQ(button("PushButton2")->width(), 800 - 16);
    // The two buttons in a row share what is left after two outer margins and one 8-pixel gap
    // between them: 800 - 24 = 776, just as at the designed 536 they are 256 each.
    EXPECT_EQ(button("PushButton1")->width() + button("PushButton5")->width(), 800 - 24);
    // PushButton4's geometry is relative to Frame4, so its right edge moves by the full 264 from
    // the designed 439.
    EXPECT_EQ(button("PushButton4")->geometry().right(), 439 + 264);  // in its frame

    // As short as it may be: the list shrinks to a few rows, the bar stays inside.
    window->resize(536, 300);
    // 300 is less than the window allows, so the test bounds the outcome rather than fixing it: at
    // least 452 tall, a list of at least 56, and the bar inside the window and below the Start
    // button.
    EXPECT_GE(window->height(), 452);
    EXPECT_GE(list->height(), 56);
    EXPECT_LE(progressBar()->geometry().bottom(), window->height() - 1);
    EXPECT_GT(progressBar()->geometry().top(), button("PushButton2")->geometry().bottom());

    // Back at the designed size, every control is where it was designed.
    window->resize(536, 565);
    // Shrinking back must give the exact designed rectangles, so growing is not a one-way change.
    EXPECT_EQ(list->geometry(), list0);
    EXPECT_EQ(list->columnWidth(0), column0);
}

TEST_F(MainWindowRoom, SizeAndPlaceAreRememberedAndAPlaceOffEveryScreenIsNot) {
    ASSERT_TRUE(load());
    window->show();
    // Both place and size differ from the designed ones, so the next load can only match them by
    // reading them back.
    window->setGeometry(40, 50, 700, 640);
    window->close();  // writes what was waiting
    EXPECT_EQ(read("WindowWidth"), QStringLiteral("700"));
    EXPECT_EQ(read("WindowHeight"), QStringLiteral("640"));
    EXPECT_EQ(read("WindowMaximized"), QStringLiteral("False"));

    ASSERT_TRUE(load());
    EXPECT_EQ(window->size(), QSize(700, 640));
    // The place is checked against the stored WindowLeft and WindowTop, not against the numbers
    // set above.
    EXPECT_EQ(window->geometry().topLeft(),
              QPoint(read("WindowLeft").toInt(), read("WindowTop").toInt()));

    // An off-screen place, an oversized width and a non-numeric height: the size falls back to the
    // designed 536 by 565 and no box is shown.
    write("WindowLeft", QStringLiteral("-30000"));
    write("WindowTop", QStringLiteral("-30000"));
    write("WindowWidth", QStringLiteral("99999"));
    write("WindowHeight", QStringLiteral("abc"));
    ASSERT_TRUE(load());
    EXPECT_EQ(window->size(), QSize(536, 565));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowRoom, TheReportTakesTheRoomBesideTheListAndGivesItBack) {
    ASSERT_TRUE(loadShown());
    auto* panel = window->findChild<RunReportPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
    // Showing the report widens the window by at least 320 while the list keeps its designed 520,
    // and the choice is stored as RunReport True.
    window->showReport(true);
    EXPECT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_GE(window->width(), 536 + 320);
    EXPECT_EQ(control<QWidget>("ListView1")->width(), 520);
    EXPECT_GE(panel->geometry().left(), control<QWidget>("ListView1")->geometry().right());
    EXPECT_EQ(read("RunReport"), QStringLiteral("True"));
    // Hiding the report through the panel's own button gives the width back exactly, to 536, and
    // stores False.
    QTest::mouseClick(control<QWidget>("HideReport"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
    EXPECT_EQ(window->width(), 536);
    EXPECT_EQ(read("RunReport"), QStringLiteral("False"));
}

// Key tests need an active window so that key events and window shortcuts reach it.
class MainWindowKeys : public MainWindowFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(load());
        // Start and stop are replaced by handlers that record a message, so a test can tell from
        // the dialogs which one a key reached.
        window->setRunHandlers([this] { dialogs.message(QStringLiteral("start")); },
                               [this] { dialogs.message(QStringLiteral("stop")); });
        window->show();
        window->activateWindow();
        // If the window never becomes active the shortcuts could not fire, so setup fails here
        // rather than in each test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// PushButton1 shows the open box and PushButton2 runs the start handler; both Return and Enter
// must click whichever button has focus.
TEST_F(MainWindowKeys, ReturnAndEnterPressTheFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        dialogs.shown.clear();
        button("PushButton1")->setFocus();
        QTest::keyClick(button("PushButton1"), key);
        EXPECT_EQ(dialogs.kinds(), QStringList({QStringLiteral("open")}));
    }
    dialogs.shown.clear();
    button("PushButton2")->setFocus();
    QTest::keyClick(button("PushButton2"), Qt::Key_Return);
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("start")}));
}

TEST_F(MainWindowKeys, ShortcutsAddStartAndLeaveTheCaptionsAlone) {
    struct Case {
        QKeyCombination keys;
        const char* kind;  // the first box it shows
    };
    // Ctrl+Return and Ctrl+Enter reach the start handler, whose recorded box has the kind message.
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_O, "open"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_O, "input"},  // the folder scan asks its pattern first
        {Qt::CTRL | Qt::Key_Return, "message"},
        {Qt::CTRL | Qt::Key_Enter, "message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        dialogs.shown.clear();
        // From wherever the focus is: the list, the folder box, a button.
        for (QWidget* at : {control<QWidget>("ListView1"), control<QWidget>("Text3"),
                            static_cast<QWidget*>(button("PushButton8"))}) {
            at->setFocus();
            QTest::keyClick(at, c.keys.key(), c.keys.keyboardModifiers());
        }
        // There are three focus targets, so each case expects its box kind three times.
        EXPECT_EQ(dialogs.kinds(), QStringList(3, QLatin1String(c.kind)));
    }
    // The shortcuts are kept out of the captions, which keep their designed text.
    EXPECT_EQ(button("PushButton1")->text(), QStringLiteral("Add PowerPoint File/s"));
    EXPECT_EQ(button("PushButton2")->text(), QStringLiteral("Start Saving As JPG"));

    // While a run converts, Ctrl+Return stops it.
    dialogs.shown.clear();
    // While converting, the same keys go to the stop handler; showConverting(false) afterwards
    // puts the window back for later checks.
    window->showConverting(true);
    QTest::keyClick(control<QWidget>("ListView1"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("stop")}));
    window->showConverting(false);
}

TEST_F(MainWindowKeys, ScreenReadersHearWhatEachControlIs) {
    for (const char* name : {"ListView1", "Text3", "ProgressBar1", "PushButton4", "Slider1"}) {
        SCOPED_TRACE(name);
        // Each listed control must expose a non-empty accessible name to assistive tools, and the
        // folder box's name is given exactly.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control<QWidget>(name));
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    }
    EXPECT_EQ(control<QWidget>("Text3")->accessibleName(), QStringLiteral("Output folder"));
    EXPECT_EQ(button("PushButton4")->text(), QStringLiteral("..."));
}

}  // namespace
}  // namespace dw::test
