// The run behind "Start Saving As JPG", against the in-process fake application.
#include <gtest/gtest.h>

#include <QDir>

#include "FakePresentationApp.h"
#include "JpegTestSupport.h"
#include "app/run/ConversionRun.h"
#include "app/run/RunPorts.h"
#include "job/SaveModes.h"
#include "render/RenderScheduler.h"
#include "report/Failure.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace dw {
namespace {

using test::TempFolder;

// The window's controls as plain values, and what the run showed on them.
class FakeWindow : public RunInputs, public RunProgress {
  public:
    // The file list as plain paths. listPathAt reads it 1-based and throws a Failure with
    // kErrSubscript outside 1..size; with two entries, for example, only 1 and 2 are valid.
    QStringList list;
    QString mode = kModeEachSlide;
    // option1 stands for saving into the folder and option2 for saving beside each source, as
    // savesToFolder and savesBesideSource report them.
    bool option1 = true;
    bool option2 = false;
    QString folder;
    quint8 jpgQuality = 85;
    // Called after each progress value is recorded, so a test can act in the middle of a run, as
    // the second-click and changing-list tests do.
    std::function<void()> onProgress;

    // Every progress value, caption and busy flag, in the order the run set them.
    QList<double> values;
    QStringList captions;
    QList<bool> busy;

    int listCount() override { return static_cast<int>(list.size()); }
    QString listPathAt(int index) override {
        if (index < 1 || index > list.size()) {
            throw Failure(QStringLiteral("Index out of bounds"), kErrSubscript);
        }
        return list[index - 1];
    }
    QString saveModeText() override { return mode; }
    bool savesToFolder() override { return option1; }
    bool savesBesideSource() override { return option2; }
    QString folderText() override { return folder; }
    quint8 quality() override { return jpgQuality; }

    void setProgressValue(double percent) override {
        values << percent;
        if (onProgress) {
            onProgress();
        }
    }
    void setProgressCaption(const QString& caption) override { captions << caption; }
    void setBusy(bool b) override { busy << b; }
};

// Each test gets fresh temporary folders for outputs and sources, scripted dialog answers, the
// fake applications, a scheduler with one helper, and the fake window serving as both inputs and
// progress.
class Run : public ::testing::Test {
  protected:
    TempFolder out;
    TempFolder src;
    test::ScriptedDialogs dialogs;
    test::FakeApps apps;
    FakeWindow window;
    // Members are initialised in declaration order, so the scheduler and the run must stay below
    // the objects they are built from.
    RenderScheduler scheduler{apps, RenderSchedulerOptions{1}};
    ConversionRun run{dialogs, apps, scheduler, window, window};

    // The folder text ends with a slash, yet the tests still expect pictures to land in out.
    void SetUp() override { window.folder = out.path() + QLatin1Char('/'); }

    // A click on "Start Saving As JPG", and the run to its end.
    void startSaving() {
        run.startSaving();
        // Waits until running() turns false, and fails the test if waitFor gives up first.
        ASSERT_TRUE(test::waitFor([&] { return !run.running(); }));
    }

    QString addDeck(const QString& name, int slides) {
        const QString path = src.file(name);
        // The path is registered with the fake applications as well as added to the window's list;
        // an unregistered path fails to open.
        apps.addDeck(path, slides);
        window.list << path;
        return path;
    }
    QStringList outputs(const QString& folder) const {
        // Sorted, so comparisons do not depend on the order the directory lists its files.
        QStringList names = QDir(folder).entryList(QDir::Files);
        names.sort();
        return names;
    }
};

// An empty list and then a missing folder each produce only their message, with no progress value,
// no busy change and the run not left running.
TEST_F(Run, RefusesAnEmptyListAndAMissingFolder) {
    startSaving();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("No files added.")});

    addDeck(QStringLiteral("q3.pptx"), 1);
    window.folder = out.file(QStringLiteral("missing"));
    dialogs.shown.clear();
    startSaving();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
    EXPECT_TRUE(window.values.isEmpty());
    EXPECT_TRUE(window.busy.isEmpty());
    EXPECT_FALSE(run.running());

    // Next to each source, the folder text does not matter.
    window.option1 = false;
    window.option2 = true;
    dialogs.shown.clear();
    startSaving();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(outputs(src.path()), QStringList{QStringLiteral("q3_Slide1.jpg")});
}

TEST_F(Run, ProgressCaptionsAndTheEnd) {
    for (int files : {3, 4}) {
        window.list.clear();
        window.values.clear();
        window.captions.clear();
        for (int i = 0; i < files; ++i) {
            addDeck(QStringLiteral("deck%1.pptx").arg(i), 1);
        }
        dialogs.shown.clear();
        startSaving();
        // Each file moves the bar from where the one before left it to its own share, its
        // one slide taking it there.
        QList<double> expected;
        for (int i = 1; i <= files; ++i) {
            // Worked example with 4 files: file 2 adds 25, 50, 50, and after the last file a 0.0
            // resets the bar.
            expected << static_cast<double>(i - 1) / files * 100.0
                     << static_cast<double>(i) / files * 100.0
                     << static_cast<double>(i) / files * 100.0;
        }
        expected << 0.0;
        EXPECT_EQ(window.values, expected);
        EXPECT_EQ(window.captions.first(), QStringLiteral("Processing: deck0.pptx"));
        // When the run ends, the caption returns to "Progress Bar" and busy ends false.
        EXPECT_EQ(window.captions.last(), QStringLiteral("Progress Bar"));
        EXPECT_EQ(window.busy.last(), false);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    }
    // The second round reuses the names deck0 to deck2 in the same folder, so four files remain,
    // not seven.
    EXPECT_EQ(outputs(out.path()).size(), 4);
}

TEST_F(Run, EachModeWritesItsOwnNames) {
    struct Case {
        QString mode;
        QStringList names;
    };
    // The last mode text matches no known mode: nothing is written, yet the run still ends with
    // "Done." and no error.
    const std::vector<Case> cases = {
        {kModeEachSlide,
         {QStringLiteral("q3_Slide1.jpg"), QStringLiteral("q3_Slide2.jpg"),
          QStringLiteral("q3_Slide3.jpg")}},
        {kModeAllSlidesOneImage, {QStringLiteral("q3.jpg")}},
        {kModeFirstSlide, {QStringLiteral("q3_Slide1.jpg")}},
        {kModeSecondSlide, {QStringLiteral("q3_Slide2.jpg")}},
        {QStringLiteral("save each slide as separate image for all slides in file"), {}},
    };
    addDeck(QStringLiteral("q3.pptx"), 3);
    for (const Case& c : cases) {
        TempFolder folder;
        window.folder = folder.path();
        window.mode = c.mode;
        dialogs.shown.clear();
        startSaving();
        EXPECT_EQ(outputs(folder.path()), c.names) << c.mode.toStdString();
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Done."));
        EXPECT_TRUE(dialogs.errors().isEmpty());
    }
}

TEST_F(Run, SlideXIsAskedOnceUntilItIsANumberAndRoundsHalvesToEven) {
    addDeck(QStringLiteral("a.pptx"), 5);
    addDeck(QStringLiteral("b.pptx"), 5);
    window.mode = kModeXSlide;
    struct Case {
        QStringList answers;
        QStringList names;
    };
    // The first case answers empty, "abc" and then "3", giving two "Must be a numeric entry."
    // messages before slide 3 is used for both files. "2.5" and "3.5" show halves rounding to
    // even, giving 2 and 4.
    const std::vector<Case> cases = {
        {{QString(), QStringLiteral("abc"), QStringLiteral("3")},
         {QStringLiteral("a_Slide3.jpg"), QStringLiteral("b_Slide3.jpg")}},
        {{QStringLiteral("2.5")}, {QStringLiteral("a_Slide2.jpg"), QStringLiteral("b_Slide2.jpg")}},
        {{QStringLiteral("3.5")}, {QStringLiteral("a_Slide4.jpg"), QStringLiteral("b_Slide4.jpg")}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        window.folder = folder.path();
        dialogs.shown.clear();
        dialogs.inputCalls.clear();
        dialogs.inputAnswers.assign(c.answers.begin(), c.answers.end());
        startSaving();
        EXPECT_EQ(outputs(folder.path()), c.names);
        // One input dialog per scripted answer, asked once for the whole run rather than per file.
        EXPECT_EQ(dialogs.inputCalls.size(), static_cast<size_t>(c.answers.size()));
        EXPECT_EQ(dialogs.inputCalls.front(),
                  (QStringList{QStringLiteral("Enter X: "), QStringLiteral("Input X"), QString()}));
        EXPECT_EQ(dialogs.messages().count(QStringLiteral("Must be a numeric entry.")),
                  c.answers.size() - 1);
    }

    // Past the last slide: each file says so, and nothing is written.
    TempFolder none;
    // 9 is past both decks' 5 slides, so each of the two files reports an error and nothing is
    // written.
    window.folder = none.path();
    dialogs.shown.clear();
    dialogs.inputAnswers = {QStringLiteral("9")};
    startSaving();
    EXPECT_TRUE(outputs(none.path()).isEmpty());
    ASSERT_EQ(dialogs.errors().size(), 2);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(
        QStringLiteral("The presentation has only 5 slides.\r\nin Tarnwick2021/08/31.Powerpoint1."
                       "SaveXSlideAsImage at line 124")));

    // Outside the 16-bit range: reported for every file at step 164, and the run still ends.
    window.folder = out.path();
    // 40000 exceeds the qint16 maximum of 32767.
    dialogs.shown.clear();
    dialogs.inputAnswers = {QStringLiteral("40000")};
    startSaving();
    ASSERT_EQ(dialogs.errors().size(), 2);
    EXPECT_TRUE(dialogs.errors()[0].contains(QStringLiteral("PushButton2_Click at line 164")));
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Done."));
}

// With direction 2, two 96x54 slides make a 192x54 picture, side by side without a gap. Closing
// the dialog instead gives the run's own value, stacking them as 54+54 plus 3 pixels, which is 111
// high.
TEST_F(Run, DirectionIsAskedOnceBeforeTheFirstFile) {
    addDeck(QStringLiteral("a.pptx"), 2);
    addDeck(QStringLiteral("b.pptx"), 2);
    window.mode = kModeAllSlidesOneImage;
    dialogs.directionAnswers = {qint16{2}};
    startSaving();
    EXPECT_EQ(dialogs.kinds().count(QStringLiteral("direction")), 1);
    EXPECT_EQ(dialogs.kinds().first(), QStringLiteral("direction"));
    EXPECT_EQ(test::decodeJpeg(out.file(QStringLiteral("a.jpg"))).size(), QSize(192, 54));

    // Closed without OK: the run's own value, top to bottom.
    dialogs.shown.clear();
    dialogs.directionAnswers = {std::nullopt};
    startSaving();
    EXPECT_EQ(test::decodeJpeg(out.file(QStringLiteral("b.jpg"))).height(), 108 + 3);
}

TEST_F(Run, ASecondClickDuringARunDoesNothing) {
    addDeck(QStringLiteral("a.pptx"), 1);
    addDeck(QStringLiteral("b.pptx"), 1);
    int nested = 0;
    // Each progress value tries another startSaving while the run is going. The test expects at
    // least three such calls, from two files and the reset, yet only one "Done." and two pictures.
    window.onProgress = [&] {
        if (run.running()) {
            ++nested;
            run.startSaving();
        }
    };
    startSaving();
    EXPECT_GE(nested, 3);  // both files and the bar's reset, all while running
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(outputs(out.path()).size(), 2);
    EXPECT_FALSE(run.running());
}

TEST_F(Run, ABadFileCostsOnlyItself) {
    addDeck(QStringLiteral("a.pptx"), 1);
    // This path is never registered with the fakes, so opening it throws. The test expects four
    // error dialogs in total, while a and c still get their pictures.
    window.list << src.file(QStringLiteral("broken.pptx"));
    addDeck(QStringLiteral("c.pptx"), 1);
    startSaving();
    EXPECT_EQ(outputs(out.path()),
              (QStringList{QStringLiteral("a_Slide1.jpg"), QStringLiteral("c_Slide1.jpg")}));
    EXPECT_EQ(dialogs.errors().size(), 4);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
}

// The run converts the list as it stood when it started: an entry that goes meanwhile is
// still converted, and the bar takes the list as it is now.
TEST_F(Run, TheListAsItStoodAtTheStartIsConverted) {
    addDeck(QStringLiteral("a.pptx"), 1);
    addDeck(QStringLiteral("b.pptx"), 1);
    // At the first progress value the second entry is removed from the window's list, but b is
    // still expected to be converted without error.
    window.onProgress = [&] {
        if (window.list.size() == 2) {
            window.list.removeLast();
        }
    };
    startSaving();
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(outputs(out.path()),
              (QStringList{QStringLiteral("a_Slide1.jpg"), QStringLiteral("b_Slide1.jpg")}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
}

TEST_F(Run, RunningApplicationWarningDecidesTheRun) {
    addDeck(QStringLiteral("a.pptx"), 1);
    // A non-empty runningDefaultProperty makes the fake's attach find a running instance reporting
    // this name.
    apps.runningDefaultProperty = QStringLiteral("Microsoft PowerPoint");
    // Answering no ends the run before any progress value or picture.
    dialogs.yesNoAnswers = {false};
    startSaving();
    EXPECT_EQ(dialogs.kinds(), QStringList{QStringLiteral("yesno")});
    EXPECT_TRUE(outputs(out.path()).isEmpty());
    EXPECT_TRUE(window.values.isEmpty());

    dialogs.shown.clear();
    dialogs.yesNoAnswers = {true};
    startSaving();
    EXPECT_EQ(outputs(out.path()), QStringList{QStringLiteral("a_Slide1.jpg")});

    // Another program's name is no reason to warn.
    dialogs.shown.clear();
    // A name that merely starts with the expected one gives no yes/no question, only the closing
    // message.
    apps.runningDefaultProperty = QStringLiteral("Microsoft PowerPoint 2");
    startSaving();
    EXPECT_EQ(dialogs.kinds(), QStringList{QStringLiteral("message")});
}

}  // namespace
}  // namespace dw
