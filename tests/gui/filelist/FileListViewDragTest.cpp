/*
 * Exercises the list's drag-to-reorder gesture through the fixture's press, moveTo and release,
 * which send mouse events straight to the viewport. The dragged entry swaps places with each row
 * the pointer passes and stays the current item. Depending on a screen height supplied through
 * setScreenYSource, the view may scroll one row past the swap. Other tests check what a drag picks
 * up (a pressed row, or the last clicked entry when pressing on blank space), that removed or
 * same-text entries are not swapped, and that drag.ico from the program folder becomes the
 * pointer.
 */
#include <QImage>
#include <QScrollBar>

#include "gui/filelist/ListViewFixture.h"

namespace dw {
namespace {

using FileListViewDrag = test::ListViewFixture;

TEST_F(FileListViewDrag, SwapsStepByStep) {
    struct Case {
        const char* what;
        int from;
        std::vector<int> over;
        std::vector<int> order;  // entry numbers afterwards
        int selected;
    };
    // Traces: 3 over 2 gives 1,3,2, then over 1 gives 3,1,2; 3 straight onto 1 swaps just those
    // two, giving 3,2,1; 1 over 2 then 3 carries it to the end; 1 over 2 and back over 1 restores
    // the order.
    const Case cases[] = {
        {"third slowly over the first two", 3, {2, 1}, {3, 1, 2}, 1},
        {"third straight onto the first", 3, {1}, {3, 2, 1}, 1},
        {"first down to the last", 1, {2, 3}, {2, 3, 1}, 3},
        {"there and back", 1, {2, 1}, {1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(3);
        press(rowCentre(c.from));
        for (const int row : c.over) {
            moveTo(rowCentre(row));
        }
        // Released on the last hovered row, so the release itself makes no further swap.
        release(rowCentre(c.over.back()));
        QStringList expected;
        for (const int i : c.order) {
            expected << entry(i);
        }
        EXPECT_EQ(paths(), expected);
        // The current item follows the dragged entry to its new row; positions here are 1-based.
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()) + 1, c.selected);
    }
}

TEST_F(FileListViewDrag, EntriesWithTheSameTextNeverTradePlaces) {
    make(2);
    // A third row with the same text as row 1.
    list->addToList(entry(1));
    press(rowCentre(3));
    // No swap over row 1, whose text matches the dragged entry's.
    moveTo(rowCentre(1));
    moveTo(rowCentre(2));  // swaps with entry 2, as it differs
    release(rowCentre(2));
    EXPECT_EQ(paths(), QStringList({entry(1), entry(1), entry(2)}));
}

TEST_F(FileListViewDrag, MovingWithoutAButtonMovesNothing) {
    make(3);
    press(rowCentre(1));
    release(rowCentre(1));
    // moveTo still reports the left button held, so the release is what ended the drag.
    moveTo(rowCentre(3));
    EXPECT_EQ(paths(), QStringList({entry(1), entry(2), entry(3)}));
}

TEST_F(FileListViewDrag, APressOnTheBlankAreaDragsTheEntryClickedLast) {
    make(3);
    press(rowCentre(1));
    release(rowCentre(1));
    // The press lands on no row, so the drag takes entry 1, the last one clicked.
    press(blankArea());
    moveTo(rowCentre(2));
    release(rowCentre(2));
    EXPECT_EQ(paths(), QStringList({entry(2), entry(1), entry(3)}));
}

TEST_F(FileListViewDrag, ARemovedEntryIsNoLongerDragged) {
    make(3);
    press(rowCentre(1));
    release(rowCentre(1));
    // Delete removes the selected entry 1, which leaves the later blank-area press nothing to
    // drag.
    QTest::keyClick(list.get(), Qt::Key_Delete);
    press(blankArea());
    moveTo(rowCentre(2));
    release(rowCentre(2));
    EXPECT_EQ(paths(), QStringList({entry(2), entry(3)}));
}

// The scroll rule: the pointer's screen height below 305 shows the row above the entry just
// swapped with, 365 or more the row below it, anything between nothing.
TEST_F(FileListViewDrag, ScrollsByThePointersHeightOnTheScreen) {
    enum Place { Top, Bottom };
    struct Case {
        const char* what;
        int hover;  // the entry swapped with, placed at the top or bottom of the view
        Place place;
        int from;
        int screenY;
        int shownAfter;  // 0: nothing scrolls
    };
    const Case cases[] = {
        {"up at 304", 5, Top, 6, 304, 4},
        {"not at 305", 5, Top, 6, 305, 0},
        {"not at 364", 10, Bottom, 9, 364, 0},
        {"down at 365", 10, Bottom, 9, 365, 11},
        {"nothing above the first", 1, Top, 2, 0, 0},
        {"nothing below the last", 20, Bottom, 19, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(20);
        // The screen height comes from this stub, not from where the window actually sits.
        const int y = c.screenY;
        list->setScreenYSource([y] { return y; });
        QTreeWidgetItem* hover = list->topLevelItem(c.hover - 1);
        // With the target at the top or bottom edge, showing its neighbour needs a scroll. For
        // example, "up at 304" puts entry 5 at the top, and 304 is below 305, so entry 4 must come
        // into view.
        list->scrollToItem(hover, c.place == Top ? QAbstractItemView::PositionAtTop
                                                 : QAbstractItemView::PositionAtBottom);
        // Lets the scroll take effect before the value is read.
        QCoreApplication::processEvents();
        const int before = list->verticalScrollBar()->value();
        drag(c.from, {c.hover});
        // Confirms the swap happened before judging whether it scrolled.
        ASSERT_EQ(list->listPathAt(c.hover), entry(c.from));

        if (c.shownAfter == 0) {
            EXPECT_EQ(list->verticalScrollBar()->value(), before);
        } else {
            const QRect row = list->visualItemRect(list->topLevelItem(c.shownAfter - 1));
            // Rows are as wide as the column, wider than the view: only heights tell.
            EXPECT_GE(row.top(), 0);
            EXPECT_LE(row.bottom(), viewport()->height());
            EXPECT_NE(list->verticalScrollBar()->value(), before);
        }
    }
}

TEST_F(FileListViewDrag, ASwapThatDoesNotHappenNeverScrolls) {
    make(20);
    list->setScreenYSource([] { return 0; });
    // Entry 6 now reads like entry 5, so dragging it onto 5 swaps nothing, even though a height of
    // 0 would scroll up after a swap.
    list->topLevelItem(5)->setText(0, entry(5));  // entry 6 reads like entry 5
    list->scrollToItem(list->topLevelItem(4), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const int before = list->verticalScrollBar()->value();
    drag(6, {5});
    EXPECT_EQ(list->verticalScrollBar()->value(), before);
}

TEST_F(FileListViewDrag, DragIcoIsThePointerWhileDragging) {
    const QString folder = tmp.mkdir(QStringLiteral("program"));
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // A plain 32x32 icon saved as ICO; make() then uses this folder as the program folder.
    ASSERT_TRUE(icon.save(folder + QStringLiteral("/drag.ico"), "ICO"));
    make(3, folder);
    ASSERT_TRUE(list->hasDragPointer());

    press(rowCentre(1));
    // The bitmap pointer shows from the press on, and the arrow comes back on release.
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    release(rowCentre(1));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FileListViewDrag, WithoutDragIcoTheGestureStillWorks) {
    make(3, tmp.mkdir(QStringLiteral("empty-program-folder")));
    EXPECT_FALSE(list->hasDragPointer());
    press(rowCentre(2));
    // Without drag.ico no bitmap pointer appears, yet the swap below still happens.
    EXPECT_NE(viewport()->cursor().shape(), Qt::BitmapCursor);
    moveTo(rowCentre(1));
    release(rowCentre(1));
    EXPECT_EQ(paths(), QStringList({entry(2), entry(1), entry(3)}));
}

}  // namespace
}  // namespace dw
