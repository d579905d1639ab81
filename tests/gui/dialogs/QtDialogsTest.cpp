/*
 * Covers two free helpers and the QtDialogs message boxes. joinOpenSelection turns chosen paths
 * into one string: a single path as it is, several as their shared folder followed by each name,
 * all NUL-separated, with a Failure past a size limit. fileDialogFilter turns a pipe-separated
 * filter into Qt's "name (patterns)" form. The box tests use seen(), which queues a zero-delay
 * timer before calling a blocking dialog method, so that the timer runs inside the box's modal
 * loop, reads the box and clicks the requested button.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include "app/OpenSelection.h"
#include "app/dialogs/QtDialogs.h"
#include "report/Failure.h"
#include "util/ApplicationTitle.h"

namespace dw {
namespace {

TEST(OpenSelection, OneFileSeveralFilesAndTheBufferLimit) {
    // No files give an empty string, not a lone separator.
    EXPECT_EQ(joinOpenSelection({}), QString());
    EXPECT_EQ(joinOpenSelection({QStringLiteral("/d/a.pptx")}), QStringLiteral("/d/a.pptx"));
    EXPECT_EQ(joinOpenSelection({QStringLiteral("/d/a.pptx"), QStringLiteral("/d/b.ppt")}),
              QStringLiteral("/d") + QChar(u'\0') + QStringLiteral("a.pptx") + QChar(u'\0') +
                  QStringLiteral("b.ppt"));
    // At the root the folder part is the slash alone.
    EXPECT_EQ(joinOpenSelection({QStringLiteral("/a.ppt"), QStringLiteral("/b.ppt")}),
              QStringLiteral("/") + QChar(u'\0') + QStringLiteral("a.ppt") + QChar(u'\0') +
                  QStringLiteral("b.ppt"));

    // "/d", then a NUL and a 9-character name per file: 2 + 2999 * 10 = 29992 fits, one more
    // file makes 30002 and does not.
    QStringList files;
    for (int i = 0; i < 2999; ++i) {
        files << QStringLiteral("/d/%1.ppt").arg(i, 5, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(joinOpenSelection(files).size(), 2 + 2999 * 10);
    files << QStringLiteral("/d/99999.ppt");
    try {
        joinOpenSelection(files);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        // The limit is reported as a Failure carrying an error number.
        EXPECT_EQ(failure.number(), kErrBufferTooSmall);
    }
}

TEST(OpenSelection, PipeFilterBecomesAFileDialogFilter) {
    // Name and pattern pairs become "name (patterns)" joined by ";;", with semicolons between
    // patterns turned into spaces; a name already ending in its patterns in brackets is kept as it
    // is, and a trailing pipe adds nothing.
    EXPECT_EQ(fileDialogFilter(QStringLiteral("PowerPoint Files (*.ppt*)|*.ppt*|")),
              QStringLiteral("PowerPoint Files (*.ppt*)"));
    EXPECT_EQ(fileDialogFilter(QStringLiteral("Decks|*.ppt;*.odp|All|*.*")),
              QStringLiteral("Decks (*.ppt *.odp);;All (*.*)"));
}

// Shows a box through QtDialogs and reads it while it is open.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Read while the box is on screen, after it has been laid out.
    int width = 0;
};

// show must block in the box's modal loop; if it returned first, the timer would find no modal
// widget.
template <typename Show>
SeenBox seen(Show show, QMessageBox::StandardButton press) {
    SeenBox seen;
    // Capturing seen by reference holds up because show() only returns once the click below closes
    // the box.
    QTimer::singleShot(0, [&] {
        // A null here means the call opened no QMessageBox; ASSERT_NE only leaves the lambda, not
        // the test.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), {}, box->width()};
        for (QAbstractButton* b : box->buttons()) {
            // Mnemonic ampersands are removed so button texts compare as plain words.
            seen.buttons << b->text().remove(QLatin1Char('&'));
        }
        box->button(press)->click();
    });
    show();
    return seen;
}

TEST(QtDialogsBoxes, TitlesIconsAndButtons) {
    setApplicationTitle();
    QtDialogs dialogs(QString{});
    SeenBox message = seen([&] { dialogs.message(QStringLiteral("Done.")); }, QMessageBox::Ok);
    EXPECT_EQ(message.title, applicationTitle());
    EXPECT_EQ(message.text, QStringLiteral("Done."));
    EXPECT_EQ(message.icon, QMessageBox::NoIcon);
    // Wide enough that the title bar, with its icon and buttons, shows the whole title.
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    EXPECT_GE(message.width, title.horizontalAdvance(message.title) + 150);

    bool answer = false;
    SeenBox question =
        seen([&] { answer = dialogs.askYesNo(QStringLiteral("Go?")); }, QMessageBox::Yes);
    EXPECT_TRUE(answer);
    EXPECT_EQ(question.icon, QMessageBox::NoIcon);
    // Yes and No only; each is pressed in turn in these two runs.
    EXPECT_EQ(question.buttons.size(), 2);
    seen([&] { answer = dialogs.askYesNo(QStringLiteral("Go?")); }, QMessageBox::No);
    EXPECT_FALSE(answer);

    SeenBox error =
        seen([&] { dialogs.applicationError(QStringLiteral("D\r\nin X at line 104\r\rPlease")); },
             QMessageBox::Ok);
    EXPECT_EQ(error.title, QStringLiteral("Application Error"));
    EXPECT_EQ(error.icon, QMessageBox::Warning);
    // Both line-break forms become LF: "\r\n" turns into "\n" and "\r\r" into "\n\n".
    EXPECT_EQ(error.text, QStringLiteral("D\nin X at line 104\n\nPlease"));
}

}  // namespace
}  // namespace dw
