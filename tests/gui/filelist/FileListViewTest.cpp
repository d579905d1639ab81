/*
 * Covers FileListView's look, its list calls and its input handling: adding, looking up and
 * removing with 1-based positions, removal by key or double-click, clearing, the pointer-reset
 * signal, and file drops. The busy state comes from the fixture's FlagBusyState; while it is set,
 * removal, clearing and pointer resets do nothing. Drops are built as QMimeData and sent to the
 * viewport as a drag-enter, then a drop. Dropped folders are scanned in the background, so the
 * test waits for scans().idle() before reading the list.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "gui/filelist/ListViewFixture.h"
#include "report/Failure.h"
#include "support/WaitFor.h"

namespace dw {
namespace {

using FileListViewTest = test::ListViewFixture;

TEST_F(FileListViewTest, LooksLikeTheWindowsList) {
    make(0);
    EXPECT_EQ(list->objectName(), QStringLiteral("ListView1"));
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("PowerPoint File(s)"));
    EXPECT_EQ(list->header()->sectionSize(0), 433);
    EXPECT_TRUE(list->font().bold());
    EXPECT_EQ(list->font().pointSize(), 9);
    EXPECT_TRUE(list->font().families().contains(QStringLiteral("Liberation Sans")));
    EXPECT_EQ(list->toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
}

TEST_F(FileListViewTest, FileListOperations) {
    make(2);
    list->addToList(entry(1));
    // Duplicates are kept: addToList appends a path even when it is already present.
    EXPECT_EQ(paths(), QStringList({entry(1), entry(2), entry(1)}));
    EXPECT_TRUE(list->isInList(entry(2)));
    // isInList is case-sensitive; the upper-cased path is not found.
    EXPECT_FALSE(list->isInList(entry(2).toUpper()));
    // With three entries and 1-based positions, 4 is past the end and throws.
    EXPECT_THROW((void)list->listPathAt(4), Failure);
    // Position 1 is the first row, so entry 1 goes and entries 2 and 1 remain.
    list->removeAt(1);
    EXPECT_EQ(paths(), QStringList({entry(2), entry(1)}));
}

// Delete, Shift+Delete and a double-click remove the selected entry; nothing else does, and
// nothing does while the window is busy.
TEST_F(FileListViewTest, RemovalOfTheSelectedEntry) {
    struct Case {
        const char* what;
        bool busy;
        int selected;  // 0: none
        std::function<void(test::ListViewFixture&)> gesture;
        bool removes;
    };
    // Gestures are closures over the fixture so each case can carry its own input.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        return [=](test::ListViewFixture& f) { QTest::keyClick(f.list.get(), k, m); };
    };
    auto doubleClickOn = [](bool blank) {
        return [=](test::ListViewFixture& f) {
            const QPoint at = blank ? f.blankArea() : f.rowCentre(2);
            // The first click of a double-click selects what it lands on.
            QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, at);
        };
    };
    // On the blank area the double-click removes whatever is selected, here entry 2, because it
    // lands on no row.
    const Case cases[] = {
        {"Delete", false, 2, key(Qt::Key_Delete), true},
        {"Shift+Delete", false, 2, key(Qt::Key_Delete, Qt::ShiftModifier), true},
        {"Backspace", false, 2, key(Qt::Key_Backspace), false},
        {"Delete with nothing selected", false, 0, key(Qt::Key_Delete), false},
        {"Delete while busy", true, 2, key(Qt::Key_Delete), false},
        {"double-click on the entry", false, 1, doubleClickOn(false), true},
        {"double-click below the rows", false, 2, doubleClickOn(true), true},
        {"double-click while busy", true, 2, doubleClickOn(false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(3);
        if (c.selected > 0) {
            select(c.selected);
        }
        // Set after the selection, so only the gesture meets the busy state.
        busy.setBusy(c.busy);
        c.gesture(*this);
        // The double-click on an entry selects it first: entry 2 goes either way.
        EXPECT_EQ(paths(), c.removes ? QStringList({entry(1), entry(3)})
                                     : QStringList({entry(1), entry(2), entry(3)}));
        // busy is a fixture member that outlives each make(), so it is cleared before the next
        // case.
        busy.setBusy(false);
    }
}

TEST_F(FileListViewTest, RemovalFromAnEmptyListDoesNothing) {
    make(0);
    QTest::keyClick(list.get(), Qt::Key_Delete);
    // Both removal gestures on an empty list, where there is no selection to remove.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, blankArea());
    EXPECT_EQ(list->listCount(), 0);
}

TEST_F(FileListViewTest, ClearListUnlessBusy) {
    make(3);
    busy.setBusy(true);
    // Ignored while busy; neither call raises a message box.
    list->clearList();
    EXPECT_EQ(list->listCount(), 3);
    busy.setBusy(false);
    list->clearList();
    EXPECT_EQ(list->listCount(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FileListViewTest, PointerMovesResetTheWindowPointerUnlessBusy) {
    make(2);
    // One move while idle gives one reset; the move while busy adds none.
    QSignalSpy resets(list.get(), &FileListView::windowPointerReset);
    moveTo(rowCentre(1));
    EXPECT_EQ(resets.count(), 1);
    busy.setBusy(true);
    moveTo(rowCentre(2));
    EXPECT_EQ(resets.count(), 1);
}

// The caller owns the returned QMimeData; the tests hold it in a unique_ptr because the events
// only point to it.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) {
        urls << QUrl::fromLocalFile(p);
    }
    data->setUrls(urls);
    return data;
}

QMimeData* textData() {
    auto* data = new QMimeData;
    // Text that looks like a path but carries no URLs.
    data->setText(QStringLiteral("/talks/a.pptx"));
    return data;
}

TEST_F(FileListViewTest, DragsWithoutFilesAreRefused) {
    make(1);
    const std::unique_ptr<QMimeData> text(textData());
    const QPoint at = rowCentre(1);

    QDragEnterEvent enter(at, Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    // Starts accepted, so the check shows the view actively refusing it.
    enter.setAccepted(true);
    QApplication::sendEvent(viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    QDropEvent drop(at, Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &drop);
    // The drop is refused too, and the list keeps its one entry.
    EXPECT_EQ(paths(), QStringList{entry(1)});
}

TEST_F(FileListViewTest, DroppedFilesAndFoldersAreAppendedInOrder) {
    make(1);
    // A loose file in the drop is added whatever its extension, as the expected list shows.
    const QString docx = tmp.write(QStringLiteral("drop/report.docx"));
    const QString folder = tmp.mkdir(QStringLiteral("drop/F"));
    tmp.write(QStringLiteral("drop/F/a.pptx"));
    // A "~$" name in the folder is left out of the scan.
    tmp.write(QStringLiteral("drop/F/~$a.pptx"));
    // Files in subfolders are found too, after the folder's own file.
    tmp.write(QStringLiteral("drop/F/sub/b.ppt"));
    const std::unique_ptr<QMimeData> files(filesData({folder, docx}));
    const QPoint at = rowCentre(1);

    QDragEnterEvent enter(at, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    // Starts refused, so any acceptance must come from the view.
    enter.setAccepted(false);
    QApplication::sendEvent(viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    QDropEvent drop(at, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &drop);
    // The folder is walked off the window's thread; its files come in the drop's order.
    ASSERT_TRUE(test::waitFor([&] { return list->scans().idle(); }));
    EXPECT_EQ(paths(), QStringList({entry(1), folder + QStringLiteral("/a.pptx"),
                                    folder + QStringLiteral("/sub/b.ppt"), docx}));
}

}  // namespace
}  // namespace dw
