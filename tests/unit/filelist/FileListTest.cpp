/*
 * Checks three parts of the file list. MemoryFileList uses 1-based indices, keeps order and
 * duplicates, and compares paths exactly. clearList does nothing while busy and otherwise reports
 * a failure as step 100. hasUnsafeChars flags control characters and '?' only.
 */
#include <gtest/gtest.h>

#include "filelist/BusyState.h"
#include "filelist/ClearList.h"
#include "filelist/HasUnsafeChars.h"
#include "filelist/MemoryFileList.h"
#include "report/Failure.h"
#include "support/ScriptedDialogs.h"
#include "unit/filelist/FileListTestSupport.h"

namespace dw {
namespace {

TEST(MemoryFileList, KeepsOrderAndDuplicatesAndComparesExactly) {
    MemoryFileList list;
    list.addToList(QStringLiteral("/talks/a.pptx"));
    list.addToList(QStringLiteral("/talks/b.ppt"));
    list.addToList(QStringLiteral("/talks/a.pptx"));

    ASSERT_EQ(list.listCount(), 3);
    // Indices are 1-based: entries 1 and 3 are the two copies of a.pptx.
    EXPECT_EQ(list.listPathAt(1), QStringLiteral("/talks/a.pptx"));
    EXPECT_EQ(list.listPathAt(3), QStringLiteral("/talks/a.pptx"));
    EXPECT_TRUE(list.isInList(QStringLiteral("/talks/a.pptx")));
    // Both a case change and a doubled slash make a different path, since no normalising is done.
    EXPECT_FALSE(list.isInList(QStringLiteral("/Talks/a.pptx")));
    EXPECT_FALSE(list.isInList(QStringLiteral("/talks//a.pptx")));

    // Only the first copy is removed, and the later entries move up.
    list.removeAt(1);
    EXPECT_EQ(list.paths(),
              QStringList({QStringLiteral("/talks/b.ppt"), QStringLiteral("/talks/a.pptx")}));
}

TEST(MemoryFileList, IndexOutsideTheListIsASubscriptFailure) {
    MemoryFileList list;
    list.addToList(QStringLiteral("/a.ppt"));
    // For a one-entry list, 0, 2 (count plus one) and -1 are all outside. Reading throws
    // kErrSubscript, removing throws a Failure, and the entry survives both.
    for (const int index : {0, 2, -1}) {
        try {
            (void)list.listPathAt(index);
            ADD_FAILURE() << "no failure for index " << index;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), kErrSubscript);
        }
        EXPECT_THROW(list.removeAt(index), Failure);
    }
    EXPECT_EQ(list.listCount(), 1);
}

TEST(ClearList, EmptiesUnlessBusyAndReportsAFailureAsStep100) {
    test::ScriptedDialogs dialogs;
    FlagBusyState busy;
    MemoryFileList list;
    list.addToList(QStringLiteral("/a.ppt"));

    // While busy, the clear is ignored and the entry stays.
    busy.setBusy(true);
    clearList(dialogs, list, busy);
    EXPECT_EQ(list.listCount(), 1);

    busy.setBusy(false);
    clearList(dialogs, list, busy);
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_TRUE(dialogs.shown.empty());

    // An empty refused path means no append throws. Only removeAll throws, with "cannot clear".
    test::RefusingList failing{QString()};
    clearList(dialogs, failing, busy);
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().first().contains(QStringLiteral(
        "cannot clear\r\nin Tarnwick2021/08/31.Form1.PushButton7_Click at line 100")));
}

TEST(hasUnsafeChars, ControlCharactersAndQuestionMarkOnly) {
    struct Case {
        QString name;
        bool unsafe;
    };
    // The C1 range up to 159 counts as control characters and 160 does not. Tab, 31 and 127 are
    // unsafe. "~$lock" is fine because only characters are judged, not name patterns.
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("Talks 2021"), false},
        {QStringLiteral("Доклады"), false},  // outside Latin-1: fine, paths are Unicode
        {QStringLiteral("講演"), false},
        {QStringLiteral("Café ÿ"), false},  // 233 and 255: letters, not controls
        {QStringLiteral("what?"), true},
        {QStringLiteral("tab\there"), true},
        {QString(QChar(31)), true},
        {QString(QChar(127)), true},
        {QString(QChar(159)), true},
        {QString(QChar(160)), false},
        {QStringLiteral("~$lock"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasUnsafeChars(c.name), c.unsafe) << c.name.toStdString();
    }
}

}  // namespace
}  // namespace dw
