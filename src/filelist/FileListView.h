#pragma once

#include <functional>

#include <QCursor>
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include "filelist/BackgroundScans.h"
#include "filelist/FileList.h"

namespace dw {

class BusyState;
class Dialogs;

// The file list of the main window: a details view with the one column "PowerPoint File(s)"
// whose entries are full paths. MainWindow embeds it (object name "ListView1", kept for style
// sheets; placed at 8,8 with 520 x 169 pixels) and wires its buttons:
//   "Clear List"                         -> FileListView::clearList()
//   "Add PowerPoint File/s"              -> dw::addFiles(dialogs, *list)
//   "Add All PowerPoint Files In Folder" -> dw::addFolder(dialogs, settings, *list, busy)
// and connects windowPointerReset() to return its own pointer to the default.
//
// The list handles by itself: the Delete key and a double-click remove the selected entry
// (ignored while the window is busy); pressing on an entry and moving with the button held
// moves that entry up or down, swapping it with the entry under the pointer; dropping local
// files or folders from the desktop appends them (folders with every file below them).
class FileListView : public QTreeWidget, public FileList {
    Q_OBJECT

  public:
    static const QString kToolTip;
    static const QString kColumnTitle;
    static constexpr int kColumnWidth = 433;  // 6500 twips at 15 twips a pixel

    // dialogs: where "Clear List" and failures of a dropped folder's walk are reported.
    // busy: the window's busy state; nullptr counts as never busy.
    // programFolder: where drag.ico, the pointer shown while an entry is dragged, is looked
    // for; without it the list keeps the normal pointer.
    FileListView(Dialogs& dialogs, const BusyState* busy, const QString& programFolder,
                 QWidget* parent = nullptr);

    void addToList(const QString& path) override;
    bool isInList(const QString& path) const override;
    int listCount() const override;
    QString listPathAt(int index) const override;
    void removeAt(int index) override;
    void removeAll() override;

    // "Clear List": empties the list unless the window is busy; trapped as step 100.
    void clearList();

    // Where the pointer's height on the screen comes from (for the scroll rule of the drag
    // gesture); the real pointer by default, a fixed value in tests.
    void setScreenYSource(std::function<int()> source);

    bool hasDragPointer() const { return hasDragPointer_; }

    // The folder scans that fill this list off the window's thread (a dropped folder's, the
    // folder scan's), one after the other.
    BackgroundScans& scans() { return *scans_; }

  Q_SIGNALS:
    // The pointer moved over the list while the window is not busy: the window returns its
    // own pointer to the default (undoing the hand pointer the buttons show).
    void windowPointerReset();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool isBusy() const;
    void removeSelected();
    void itemClick();
    void dragTo(const QPoint& position);

    Dialogs& dialogs_;
    BackgroundScans* scans_;
    const BusyState* busy_;
    QCursor dragPointer_;
    bool hasDragPointer_ = false;
    std::function<int()> screenY_;

    // The drag gesture: a button is held over the list, and the entry being moved.
    bool buttonIsDown_ = false;
    QPersistentModelIndex dragItem_;
};

}  // namespace dw
