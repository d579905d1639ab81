/*
 * Checks addFiles, which shows one open dialog through ScriptedDialogs and appends what comes back
 * to a file list. An answer is either a single path, taken verbatim, or a folder followed by
 * NUL-separated names that are joined to it. An empty answer is a cancel. Further cases show that
 * one answer yields a message instead of appends, and that a refused append is reported with its
 * step number while the other files still come.
 */
#include <gtest/gtest.h>

#include "filelist/AddFilesDialog.h"
#include "filelist/MemoryFileList.h"
#include "support/ScriptedDialogs.h"
#include "unit/filelist/FileListTestSupport.h"

namespace dw {
namespace {

// NUL separates the parts of a multi-file answer: the first part is the folder and the rest are
// file names.
const QString kNul(QChar(u'\0'));

QString joined(const QStringList& parts) {
    return parts.join(kNul);
}

// One parametrised case: a label for test output, the scripted dialog answer, and the paths
// expected after the one already listed.
struct DialogCase {
    const char* what;
    QString answer;
    QStringList expected;
};

// Lets gtest print the label instead of the struct's raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.what;
}

class AddFilesDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(AddFilesDialog, AppendsWhatTheDialogReturns) {
    const DialogCase& c = GetParam();
    SCOPED_TRACE(c.what);
    test::ScriptedDialogs dialogs;
    dialogs.openAnswers.push_back(c.answer);
    MemoryFileList list;
    list.addToList(QStringLiteral("/talks/a.pptx"));  // listed already: added again

    addFiles(dialogs, list);

    // The path listed beforehand stays first, and new paths follow in answer order with no removal
    // of duplicates.
    EXPECT_EQ(list.paths(), QStringList{QStringLiteral("/talks/a.pptx")} + c.expected);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("open"));
    // The dialog text is the title and then filter name and pattern pairs, each ending in '|'.
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Add File(s) - Hold Ctrl to select multiple files|"
                             "PowerPoint Files (*.ppt*)|*.ppt*|"));
}

// The single path keeps its double slash, so addFiles does no normalising. With root "/", the
// joined result is "/x.ppt" and not "//x.ppt", so a separator is added only where the folder lacks
// one.
INSTANTIATE_TEST_SUITE_P(
    Answers, AddFilesDialog,
    ::testing::Values(DialogCase{"one file, taken unchanged",
                                 QStringLiteral("/talks//a.pptx"),
                                 {QStringLiteral("/talks//a.pptx")}},
                      DialogCase{"three files, in the dialog's order",
                                 joined({QStringLiteral("/talks"), QStringLiteral("c.ppt"),
                                         QStringLiteral("a.pptx"), QStringLiteral("b.pptm")}),
                                 {QStringLiteral("/talks/c.ppt"), QStringLiteral("/talks/a.pptx"),
                                  QStringLiteral("/talks/b.pptm")}},
                      DialogCase{"two files in the root, one separator",
                                 joined({QStringLiteral("/"), QStringLiteral("x.ppt"),
                                         QStringLiteral("y.ppt")}),
                                 {QStringLiteral("/x.ppt"), QStringLiteral("/y.ppt")}},
                      DialogCase{"cancel", QString(), {}}));

TEST(AddFilesDialogFailures, TooManyNamesShowsTheMessageAndAddsNothing) {
    test::ScriptedDialogs dialogs;
    dialogs.openAnswers.push_back(QStringLiteral("!toomany"));
    MemoryFileList list;

    addFiles(dialogs, list);

    EXPECT_EQ(list.listCount(), 0);
    EXPECT_TRUE(dialogs.errors().isEmpty());
    // The text uses bare carriage returns as line breaks, and nothing is appended or reported as
    // an error.
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("You've selected too many files to add.\r\rPlease try "
                                         "adding via the \"Add All\" button.")});
}

TEST(AddFilesDialogFailures, AFailedAppendIsReportedAndTheOthersStillCome) {
    test::ScriptedDialogs dialogs;
    dialogs.openAnswers.push_back(joined({QStringLiteral("/t"), QStringLiteral("a.ppt"),
                                          QStringLiteral("b.ppt"), QStringLiteral("c.ppt")}));
    // Only /t/b.ppt throws on append, with kErrInvalidCall.
    test::RefusingList list(QStringLiteral("/t/b.ppt"));

    addFiles(dialogs, list);

    // a.ppt and c.ppt are still appended, so each file's append is trapped on its own.
    EXPECT_EQ(list.paths(), QStringList({QStringLiteral("/t/a.ppt"), QStringLiteral("/t/c.ppt")}));
    ASSERT_EQ(dialogs.errors().size(), 1);
    // The report starts with the failure's description, then CR LF and the location with step 140,
    // the step for the multi-file branch.
    EXPECT_TRUE(dialogs.errors().first().startsWith(QStringLiteral(
        "refused /t/b.ppt\r\nin Tarnwick2021/08/31.Form1.PushButton1_Click at line 140\r\r")));
}

// The single-file branch reports step 122 instead of 140, which tells the two branches apart.
TEST(AddFilesDialogFailures, AFailedSingleAppendIsReportedAsStep122) {
    test::ScriptedDialogs dialogs;
    dialogs.openAnswers.push_back(QStringLiteral("/t/a.ppt"));
    test::RefusingList list(QStringLiteral("/t/a.ppt"));

    addFiles(dialogs, list);

    EXPECT_EQ(list.listCount(), 0);
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().first().contains(QStringLiteral("PushButton1_Click at line 122")));
}

}  // namespace
}  // namespace dw
