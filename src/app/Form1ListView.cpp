/*
 * Keeps each path as the text of one top-level row and answers membership, count and 1-based
 * lookups over those rows. A clear asked for while busy does nothing. Moves over the list ask the
 * window to reset its pointer, but only when not busy.
 */
#include "app/Form1ListView.h"

#include "settings/Failure.h"
#include "settings/Locations.h"
#include "settings/StepTrap.h"

namespace dw {

StandInListView::StandInListView(Dialogs& dialogs, std::function<bool()> isBusy, QWidget* parent)
    : QTreeWidget(parent), dialogs_(dialogs), isBusy_(std::move(isBusy)) {
    setRootIsDecorated(false);
    setColumnCount(0);
    setMouseTracking(true);
}

// A row is added even when the path is already present; IsInList is the check for that.
void StandInListView::AddToList(const QString& path) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, path);
}

// The scan is linear and compares the text exactly, so paths that differ only in letter case count
// as different.
bool StandInListView::IsInList(const QString& path) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == path) {
            return true;
        }
    }
    return false;
}

int StandInListView::ListCount() const {
    return topLevelItemCount();
}

// Indexes run from 1 to the count: with three rows, 1 gives the first and 3 the last, while 0 or 4
// throw Failure with kErrSubscript.
QString StandInListView::ListPathAt(int index) const {
    if (index < 1 || index > topLevelItemCount()) {
        throw Failure(QStringLiteral("Subscript out of range"), kErrSubscript);
    }
    return topLevelItem(index - 1)->text(0);
}

void StandInListView::PushButton7_Click() {
    StepTrap trap(dialogs_, location::kForm1PushButton7Click);
    trap.step(100, [&] {
        if (!isBusy_()) {
            clear();
        }
    });
}

void StandInListView::mouseMoveEvent(QMouseEvent* event) {
    if (!isBusy_()) {
        Q_EMIT windowPointerReset();
    }
    QTreeWidget::mouseMoveEvent(event);
}

}  // namespace dw
