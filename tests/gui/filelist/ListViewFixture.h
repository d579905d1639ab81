/*
 * A fixture shared by the list view tests. make() builds a new FileListView over the fixture's
 * dialogs recorder, busy flag and a program folder (the temp folder unless one is given), fills it
 * with numbered paths and waits until it is exposed. Rows are addressed from 1 throughout,
 * matching listPathAt, and the mouse helpers send their events to the viewport.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "filelist/BusyState.h"
#include "filelist/FileListView.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw::test {

// A shown FileListView with numbered entries and no drag.ico unless a test makes one.
class ListViewFixture : public ::testing::Test {
  public:
    void make(int entries, const QString& programFolder = {}) {
        // Replacing list destroys the view from any earlier make(), so cases in a loop each start
        // with a new one.
        list = std::make_unique<FileListView>(dialogs, &busy,
                                              programFolder.isEmpty() ? tmp.path() : programFolder);
        list->resize(300, 120);
        for (int i = 1; i <= entries; ++i) {
            list->addToList(entry(i));
        }
        list->show();
        // ASSERT in a void helper only returns from make(); the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    static QString entry(int i) { return QStringLiteral("/talks/deck%1.pptx").arg(i); }

    QStringList paths() const {
        QStringList out;
        for (int i = 1; i <= list->listCount(); ++i) {
            out << list->listPathAt(i);
        }
        return out;
    }

    QWidget* viewport() const { return list->viewport(); }
    QPoint rowCentre(int index) const {
        // Takes a 1-based index; topLevelItem counts from 0.
        return list->visualItemRect(list->topLevelItem(index - 1)).center();
    }
    // Near the viewport's bottom edge; it only misses every row while the entries do not fill the
    // view.
    QPoint blankArea() const { return QPoint(20, viewport()->height() - 3); }
    void select(int index) { list->setCurrentItem(list->topLevelItem(index - 1)); }

    void press(const QPoint& at) { QTest::mousePress(viewport(), Qt::LeftButton, {}, at); }
    void release(const QPoint& at) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at); }
    // Moves with the button held, as the pointer does between press and release.
    void moveTo(const QPoint& at) {
        // No button changes, but the left button is reported held, as during a drag.
        QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }
    // Releases where the last move went, or on the starting row when over is empty.
    void drag(int from, std::initializer_list<int> over) {
        press(rowCentre(from));
        QPoint last = rowCentre(from);
        for (int row : over) {
            last = rowCentre(row);
            moveTo(last);
        }
        release(last);
    }

    TempFolder tmp;
    ScriptedDialogs dialogs;
    FlagBusyState busy;
    std::unique_ptr<FileListView> list;
};

}  // namespace dw::test
