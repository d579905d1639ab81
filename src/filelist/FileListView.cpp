/*
 * Implements FileList on a one-column QTreeWidget whose rows are the entries, with row r shown as
 * entry r+1. User gestures go through the Qt event overrides. Delete and double-click remove the
 * selection, and press, move and release drive an entry-swapping drag kept in buttonIsDown_ and
 * dragItem_. A desktop drop is expanded by a BackgroundScans owned by the view, whose files come
 * back through addToList. Removal is skipped while the injected BusyState reports busy, and
 * nullptr counts as idle.
 */
#include "filelist/FileListView.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "filelist/BusyState.h"
#include "filelist/ClearList.h"
#include "filelist/DroppedPaths.h"
#include "filelist/MemoryFileList.h"

namespace dw {

namespace {

// Screen heights of the scroll rule: above the first the list shows the row above the
// dragged entry, from the second on the row below it; in between nothing scrolls.
constexpr int kScrollUpBelowY = 305;
constexpr int kScrollDownFromY = 365;

}  // namespace

const QString FileListView::kToolTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");
const QString FileListView::kColumnTitle = QStringLiteral("PowerPoint File(s)");

// scans_ is parented to the view, so Qt deletes it with the view, and its destructor waits for the
// running scan. screenY_ reads the real pointer until a test replaces it.
FileListView::FileListView(Dialogs& dialogs, const BusyState* busy, const QString& programFolder,
                           QWidget* parent)
    : QTreeWidget(parent),
      dialogs_(dialogs),
      scans_(new BackgroundScans(*this, dialogs, this)),
      busy_(busy),
      screenY_([] { return QCursor::pos().y(); }) {
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(1);
    setHeaderLabels({kColumnTitle});
    // The column keeps a fixed width instead of stretching, so long paths run past the right edge
    // until the user widens it, as the tooltip explains.
    header()->setStretchLastSection(false);
    header()->resizeSection(0, kColumnWidth);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own item dragging is off; moving an entry is handled by the mouse overrides below, and
    // only external drops are accepted.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // Tracking makes mouseMoveEvent arrive without a button held, which is what lets
    // windowPointerReset fire on a plain hover.
    viewport()->setMouseTracking(true);
    setToolTip(kToolTip);

    QFont font(QStringLiteral("Liberation Sans"), 9, QFont::Bold);
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    setFont(font);

    // A missing or unreadable drag.ico gives a null pixmap; the view then keeps the normal pointer
    // while dragging.
    const QPixmap icon(QDir(programFolder).filePath(QStringLiteral("drag.ico")));
    if (!icon.isNull()) {
        dragPointer_ = QCursor(icon);
        hasDragPointer_ = true;
    }
}

void FileListView::addToList(const QString& path) {
    // Always appends at the bottom, with no duplicate check.
    addTopLevelItem(new QTreeWidgetItem({path}));
}

bool FileListView::isInList(const QString& path) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // A linear scan with an exact, case-sensitive text comparison.
        if (topLevelItem(i)->text(0) == path) {
            return true;
        }
    }
    return false;
}

int FileListView::listCount() const {
    return topLevelItemCount();
}

QString FileListView::listPathAt(int index) const {
    // The 1-based index is checked against the count before being turned into a 0-based row, so
    // out-of-range calls throw instead of touching a null item.
    checkListIndex(index, listCount());
    return topLevelItem(index - 1)->text(0);
}

void FileListView::removeAt(int index) {
    checkListIndex(index, listCount());
    // takeTopLevelItem detaches the row and the view stops owning it, so it is deleted here; rows
    // below move up one.
    delete takeTopLevelItem(index - 1);
}

void FileListView::removeAll() {
    clear();
}

void FileListView::clearList() {
    // A default FlagBusyState is never busy, so a view built with nullptr can always be cleared.
    static const FlagBusyState kNeverBusy;
    ::dw::clearList(dialogs_, *this, busy_ != nullptr ? *busy_ : kNeverBusy);
}

void FileListView::setScreenYSource(std::function<int()> source) {
    screenY_ = std::move(source);
}

bool FileListView::isBusy() const {
    return busy_ != nullptr && busy_->isBusy();
}

void FileListView::removeSelected() {
    // An empty list or a busy window leaves everything as it is.
    if (isBusy() || listCount() == 0) {
        return;
    }
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // Single selection mode means the first selected item is the only one.
    delete takeTopLevelItem(indexOfTopLevelItem(selected.first()));
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        removeSelected();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Wherever it lands, also below the last row; never starts editing.
    removeSelected();
    event->accept();
}

// The selected row is kept as a persistent index, which follows the row as the model changes, so
// later moves still find it.
void FileListView::itemClick() {
    if (hasDragPointer_) {
        viewport()->setCursor(dragPointer_);
    }
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
        dragItem_ = indexFromItem(selected.first());
    }
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    // A press on the blank area keeps the selection: a double-click there still removes the
    // selected entry, and moving from there drags the entry clicked last.
    if (itemAt(event->position().toPoint()) != nullptr) {
        // The base handler runs first so the selection has already moved to the pressed row when
        // itemClick reads it.
        QTreeWidget::mousePressEvent(event);
        itemClick();
    }
    // Set even on blank space, so a move that starts there drags the entry clicked last.
    buttonIsDown_ = true;
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    if (!isBusy()) {
        Q_EMIT windowPointerReset();
    }
    if (!buttonIsDown_) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // The view's own drag-selection stays out of the way: the gesture moves the entry.
    dragTo(event->position().toPoint());
    event->accept();
}

// Swaps the texts of the dragged and hovered rows; the items themselves stay put. For example,
// with rows A, B, C, dragging A over B gives B, A, C and the drag continues from row 2. Only those
// two rows change, even if the pointer skipped rows between events.
void FileListView::dragTo(const QPoint& position) {
    QTreeWidgetItem* hover = itemAt(position);
    QTreeWidgetItem* dragged = dragItem_.isValid() ? itemFromIndex(dragItem_) : nullptr;
    // Equal texts never swap, which also covers hovering over the dragged row itself and duplicate
    // paths.
    if (hover == nullptr || dragged == nullptr || hover->text(0) == dragged->text(0)) {
        return;
    }
    const QString kept = dragged->text(0);
    dragged->setText(0, hover->text(0));
    hover->setText(0, kept);
    setCurrentItem(hover);
    dragItem_ = indexFromItem(hover);

    // hoverIndex is 1-based. With hoverIndex 3 and y 300, row 2 is scrolled into view; with y 400
    // and at least 4 rows, row 4 is; for y from 305 to 364 nothing scrolls.
    const int hoverIndex = indexOfTopLevelItem(hover) + 1;
    const int y = screenY_();
    if (y < kScrollUpBelowY && hoverIndex >= 2) {
        scrollToItem(topLevelItem(hoverIndex - 2));
    } else if (y >= kScrollDownFromY && listCount() >= hoverIndex + 1) {
        scrollToItem(topLevelItem(hoverIndex));
    }
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    // Ends the gesture whether or not a row was pressed, and takes the viewport back from the drag
    // pointer.
    QTreeWidget::mouseReleaseEvent(event);
    buttonIsDown_ = false;
    viewport()->setCursor(Qt::ArrowCursor);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying at least one local path are accepted; the rest get the no-drop pointer.
    if (localPathsOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

// The same test runs on every move, so the drop stays allowed over the whole view.
void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (localPathsOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void FileListView::dropEvent(QDropEvent* event) {
    const QStringList paths = localPathsOf(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A dropped folder is walked off the window's thread; its files follow in the drop's order.
    scans_->start([paths](FileList& found, FailureSink& failures) {
        expandDroppedPaths(paths, found, failures);
    });
}

}  // namespace dw
