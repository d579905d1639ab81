// Whole runs through the window: the list, the options and the bar, with a real backend.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/MainWindowFixture.h"
#include "app/RunWiring.h"
#include "app/report/RunReport.h"
#include "app/run/ConversionRun.h"
#include "helpers/OfficeAppFactory.h"
#include "job/SaveModes.h"
#include "render/RenderScheduler.h"
#include "support/WaitFor.h"

namespace dw::test {
namespace {

class MainWindowRun : public MainWindowFixture {
  protected:
    // Loads the window over a factory for backend; false when its helper is not built.
    bool start(const QString& backend, const QString& helper) {
        // Helpers make their profile folders here, so the test can see them go.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", helperTemp.path().toUtf8());
        // The helpers are built beside the tests.
        helperPath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + helper;
        if (!QFileInfo(helperPath).isExecutable()) {
            return false;
        }
        OfficeOptions options;
        options.backend = backend;
        options.helperProgram = helperPath;
        apps = makePresentationAppFactory(options);
        EXPECT_TRUE(load());
        scheduler = std::make_unique<RenderScheduler>(*apps, RenderSchedulerOptions{2});
        run = std::make_unique<ConversionRun>(dialogs, *apps, *scheduler, *window, *window);
        attachRun(*window, *run);
        folderEdit()->setText(out.path());
        return true;
    }

    // A click on "Start Saving As JPG", and the run to its end.
    void clickStart() {
        QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !run->running(); }));
    }

    QStringList outputs() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }

    void TearDown() override {
        run.reset();
        scheduler.reset();
        apps.reset();
        qputenv("TMPDIR", savedTmp);
    }

    TempFolder helperTemp;
    QByteArray savedTmp;
    TempFolder decks;
    TempFolder out;
    QString helperPath;
    std::unique_ptr<PresentationAppFactory> apps;
    std::unique_ptr<RenderScheduler> scheduler;
    std::unique_ptr<ConversionRun> run;
};

TEST_F(MainWindowRun, SyntheticDecksThroughTheWindow) {
    if (!start(QStringLiteral("synthetic"), QStringLiteral("dapplewick-office-synthetic"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    for (const char* name : {"one.pptx", "two.odp"}) {
        window->fileList().addToList(
            decks.write(QLatin1String(name), "synthetic-deck\nslides 2\nsize 64 36\n"));
    }
    clickStart();
    EXPECT_EQ(outputs(),
              QStringList({QStringLiteral("one_Slide1.jpg"), QStringLiteral("one_Slide2.jpg"),
                           QStringLiteral("two_Slide1.jpg"), QStringLiteral("two_Slide2.jpg")}));
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Done.")}));
    EXPECT_TRUE(dialogs.errors().isEmpty())
        << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_EQ(progressBar()->text(), QStringLiteral("Progress Bar"));
    EXPECT_FALSE(window->isBusy());

    // The report beside the list: each file, the summary, its pictures, the output folder; and
    // the desktop was told, the window not being the active one.
    EXPECT_TRUE(window->reportShown());
    EXPECT_EQ(control<QLabel>("RunSummary")->text(), QStringLiteral("2 converted, 4 pictures"));
    EXPECT_EQ(notices, QStringList({QStringLiteral("2 converted, 4 pictures")}));
    auto* entries = control<QTreeWidget>("RunReport");
    ASSERT_EQ(entries->topLevelItemCount(), 2);
    EXPECT_EQ(entries->topLevelItem(1)->text(1), QStringLiteral("converted (2 pictures)"));
    entries->setCurrentItem(entries->topLevelItem(1));
    auto* pictures = control<QListWidget>("PictureThumbnails");
    ASSERT_TRUE(waitFor([&] { return pictures->count() == 2; }, std::chrono::seconds(10)));
    EXPECT_FALSE(pictures->item(0)->icon().isNull());
    Q_EMIT pictures->itemActivated(pictures->item(1));
    EXPECT_EQ(opened, QStringList({out.file(QStringLiteral("two_Slide2.jpg"))}));
    button("OpenOutputFolder")->click();
    EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("openFolder"));
    EXPECT_EQ(QDir(dialogs.shown.back().text).absolutePath(), QDir(out.path()).absolutePath());
}

TEST_F(MainWindowRun, NextToTheSourcesAndTheWholeDeckAsOneImage) {
    if (!start(QStringLiteral("synthetic"), QStringLiteral("dapplewick-office-synthetic"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    window->fileList().addToList(
        decks.write(QStringLiteral("deck.pptx"), "synthetic-deck\nslides 3\nsize 64 36\n"));
    QTest::mouseClick(besideSourceOption(), Qt::LeftButton);
    saveModeBox()->setCurrentIndex(1);  // "Save all slides as one big image"
    dialogs.directionAnswers = {2};
    clickStart();
    EXPECT_TRUE(QFileInfo::exists(decks.file(QStringLiteral("deck.jpg"))));
    EXPECT_TRUE(outputs().isEmpty());
    EXPECT_EQ(dialogs.kinds(),
              QStringList({QStringLiteral("direction"), QStringLiteral("message")}));
}

// What the window showed, a line each: the kind, and for a report its location, step and the
// first line of its description.
QStringList boxesShown(const ScriptedDialogs& dialogs) {
    QStringList lines;
    for (const ScriptedDialogs::Shown& box : dialogs.shown) {
        if (box.kind != QStringLiteral("error")) {
            lines << box.kind + QLatin1Char(' ') + box.text;
            continue;
        }
        const qsizetype crlf = box.text.indexOf(QStringLiteral("\r\n"));
        const qsizetype at = box.text.indexOf(QStringLiteral("at line "), crlf);
        const QString location = box.text.mid(crlf + 2, at - crlf - 2).trimmed();
        const QString step = box.text.mid(at + 8, box.text.indexOf(QLatin1Char('\r'), at) - at - 8);
        lines << QStringLiteral("error %1 %2: %3")
                     .arg(location.section(QLatin1Char('.'), -1), step, box.text.left(crlf));
    }
    return lines;
}

// A deck that does not open and one whose second slide fails, in every mode: the boxes come in
// this order, each while its step fails, and the good slides are still written. With
// FollowOnBoxes False each file gives its first box only, the same pictures are written, and
// the report holds every failure the boxes left out.
TEST_F(MainWindowRun, BrokenDecksGiveTheSameBoxesInEveryMode) {
    if (!start(QStringLiteral("synthetic"), QStringLiteral("dapplewick-office-synthetic"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    window->fileList().addToList(decks.write(
        QStringLiteral("shut.pptx"), "synthetic-deck\nslides 3\nsize 64 36\nfail-open Sealed.\n"));
    window->fileList().addToList(
        decks.write(QStringLiteral("torn.pptx"),
                    "synthetic-deck\nslides 3\nsize 64 36\nfail-export 2 Torn.\n"));
    struct Case {
        int mode;
        QStringList boxes;
        QStringList pictures;
        QStringList firstBoxes;  // FollowOnBoxes False
    };
    const QString each = QStringLiteral("error SaveEachSlideAsImage %1: %2");
    const QString one = QStringLiteral("error SaveXSlideAsImage %1: %2");
    const QString all = QStringLiteral("error SaveAllSlidesAsOneImage %1: %2");
    const QString combine = QStringLiteral("error CombineImages %1: %2");
    const QString none = QStringLiteral("No presentation is open.");
    const QString sealed = QStringLiteral("Sealed.");
    const QString done = QStringLiteral("message Done.");
    const std::vector<Case> cases = {
        {0,
         {each.arg(122).arg(sealed), each.arg(124).arg(none), each.arg(126).arg(none),
          each.arg(138).arg(none), each.arg(126).arg(QStringLiteral("Torn.")), done},
         {QStringLiteral("torn_Slide1.jpg"), QStringLiteral("torn_Slide3.jpg")},
         {each.arg(122).arg(sealed), each.arg(126).arg(QStringLiteral("Torn.")), done}},
        {1,
         {QStringLiteral("direction "), all.arg(122).arg(sealed), all.arg(124).arg(none),
          all.arg(126).arg(none), all.arg(128).arg(none),
          all.arg(138).arg(QStringLiteral("Subscript out of range")), all.arg(142).arg(none),
          combine.arg(114).arg(QStringLiteral("There are no slide pictures to combine.")),
          all.arg(128).arg(QStringLiteral("Torn.")),
          combine.arg(116).arg(QStringLiteral("The picture of slide 2 could not be loaded.")),
          done},
         {QStringLiteral("torn.jpg")},
         {QStringLiteral("direction "), all.arg(122).arg(sealed),
          all.arg(128).arg(QStringLiteral("Torn.")), done}},
        {2,
         {one.arg(122).arg(sealed), one.arg(124).arg(none), one.arg(126).arg(none),
          one.arg(136).arg(none), done},
         {QStringLiteral("torn_Slide1.jpg")},
         {one.arg(122).arg(sealed), done}},
        {3,
         {one.arg(122).arg(sealed), one.arg(124).arg(none), one.arg(126).arg(none),
          one.arg(136).arg(none), one.arg(126).arg(QStringLiteral("Torn.")), done},
         {},
         {one.arg(122).arg(sealed), one.arg(126).arg(QStringLiteral("Torn.")), done}},
        {4,
         {QStringLiteral("input Enter X: "), one.arg(122).arg(sealed), one.arg(124).arg(none),
          one.arg(126).arg(none), one.arg(136).arg(none), done},
         {QStringLiteral("torn_Slide3.jpg")},
         {QStringLiteral("input Enter X: "), one.arg(122).arg(sealed), done}},
    };
    // Not stored (the default), stored True, stored False.
    for (const char* followOn : {"", "True", "False"}) {
        SCOPED_TRACE(followOn);
        const bool every = QLatin1String(followOn) != QLatin1String("False");
        if (*followOn != '\0') {
            write("FollowOnBoxes", QLatin1String(followOn));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            for (const QString& name : outputs()) {
                QFile::remove(out.file(name));
            }
            dialogs.shown.clear();
            dialogs.directionAnswers = {1};
            dialogs.inputAnswers = {QStringLiteral("3")};
            saveModeBox()->setCurrentIndex(c.mode);
            clickStart();
            EXPECT_EQ(boxesShown(dialogs), every ? c.boxes : c.firstBoxes);
            EXPECT_EQ(outputs(), c.pictures);
            // Every failure is in the report, the first as the file's cause, the rest under it.
            const auto& entries = window->report().entries();
            ASSERT_EQ(entries.size(), 2U);
            EXPECT_EQ(entries[0].cause, sealed);
            qsizetype failures = 0;
            for (const ReportEntry& entry : entries) {
                failures += (entry.cause.isEmpty() ? 0 : 1) + std::ssize(entry.lines);
            }
            EXPECT_EQ(failures, dialogs.errors().size() +
                                    (every ? 0 : std::ssize(c.boxes) - std::ssize(c.firstBoxes)));
        }
    }
}

// The helper processes this test program started that still run.
QStringList helpersRunning() {
    QStringList running;
    const QString parent = QString::number(QCoreApplication::applicationPid());
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        QFile stat(proc.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
        const QString text = QString::fromLocal8Bit(stat.readAll());
        const QStringList after = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(u' ');
        if (after.size() > 1 && after[1] == parent && after[0] != QStringLiteral("Z")) {
            running << text.section(QLatin1Char(' '), 0, 1);
        }
    }
    return running;
}

// A long deck moves the bar slide by slide, and Stop (the same button, or Esc) ends the run
// at once: every picture written is whole, no helper and no profile folder is left, and the
// window is ready for the next run.
TEST_F(MainWindowRun, ALongDeckMovesTheBarAndStopEndsItCleanly) {
    if (!start(QStringLiteral("synthetic"), QStringLiteral("dapplewick-office-synthetic"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    window->fileList().addToList(decks.write(
        QStringLiteral("long.pptx"), "synthetic-deck\nslides 400\nsize 64 36\ndelay-export 20\n"));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Stop");
        QList<int> values;
        const QMetaObject::Connection watch = QObject::connect(
            progressBar(), &QProgressBar::valueChanged, [&](int value) { values << value; });
        QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
        EXPECT_EQ(button("PushButton2")->text(), QStringLiteral("Stop"));
        ASSERT_TRUE(waitFor([&] { return outputs().size() >= 20; }));
        if (byEscape) {
            QTest::keyClick(window.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return !run->running(); }, std::chrono::seconds(10)));
        QObject::disconnect(watch);

        // The bar moved within the one deck, and came back to rest.
        EXPECT_GE(
            std::count_if(values.begin(), values.end(), [](int v) { return v > 0 && v < 100; }), 3);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end() - 1));
        EXPECT_EQ(progressBar()->value(), 0);
        EXPECT_EQ(progressBar()->text(), QStringLiteral("Progress Bar"));
        EXPECT_EQ(button("PushButton2")->text(), QStringLiteral("Start Saving As JPG"));
        EXPECT_FALSE(window->isBusy());
        // Stopped, not done: no "Done." and no failure.
        EXPECT_TRUE(dialogs.shown.empty()) << boxesShown(dialogs).join(u'\n').toStdString();
        // The report says it was stopped, and where.
        EXPECT_TRUE(
            window->report().summary().startsWith(QStringLiteral("Stopped after 0 of 1 files")))
            << window->report().summary().toStdString();
        EXPECT_EQ(window->report().entries().front().outcomeText(), QStringLiteral("stopped"));

        const QStringList written = outputs();
        EXPECT_LT(written.size(), 400);
        for (const QString& name : written) {
            EXPECT_EQ(QImage(out.file(name)).size(), QSize(64, 36)) << name.toStdString();
        }
        EXPECT_TRUE(helpersRunning().isEmpty()) << helpersRunning().join(u' ').toStdString();
        EXPECT_TRUE(QDir(helperTemp.path())
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty());
        for (const QString& name : written) {
            QFile::remove(out.file(name));
        }
    }
}

TEST_F(MainWindowRun, BundledSampleWithLibreOffice) {
    if (!start(QStringLiteral("libreoffice"), QStringLiteral("dapplewick-office"))) {
        GTEST_SKIP() << "not built: " << helperPath.toStdString();
    }
    const QString sample = QStringLiteral(DW_RESOURCES_DIR "/Samples/Welcome to Dapplewick.pptx");
    ASSERT_TRUE(QFileInfo::exists(sample));
    window->fileList().addToList(sample);
    saveModeBox()->setCurrentIndex(2);  // "Save first slide as one image"
    clickStart();
    EXPECT_TRUE(dialogs.errors().isEmpty())
        << dialogs.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outputs(), QStringList({QStringLiteral("Welcome to Dapplewick_Slide1.jpg")}));
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Done.")}));
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_EQ(progressBar()->text(), QStringLiteral("Progress Bar"));
}

}  // namespace
}  // namespace dw::test
