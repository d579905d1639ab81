// The window's run over real helper processes (the synthetic presentation application) with
// one helper and with three: the same reports in the same order, the same pictures, for a
// list that mixes sound decks with one that fails to open, one whose export fails on a slide,
// one whose helper crashes and one whose helper hangs in the middle.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "RobustnessSupport.h"
#include "app/run/ConversionRun.h"
#include "helpers/OfficeAppFactory.h"
#include "render/RenderScheduler.h"
#include "support/RunWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace dw::test {
namespace {

using namespace std::chrono_literals;

// What one run produced: each box the scripted dialogs showed, as "kind text", and each output
// file's bytes by name; the std::map keeps names sorted, so two runs compare whatever order their
// files were written in.
struct Outcome {
    std::vector<QString> shown;  // every box, in order
    std::map<QString, QByteArray> files;
};

class ParallelRun : public ::testing::Test {
  protected:
    TempFolder src;
    QStringList list;

    void SetUp() override {
        // The lines after the slide count script the synthetic helper; as the checks below bear
        // out, the number after crash-export and hang-export is the slide that crashes or hangs.
        const std::vector<std::pair<const char*, QByteArray>> decks = {
            {"first.pptx", syntheticDeckText(3)},
            {"closed.pptx", syntheticDeckText(2, "fail-open This file is damaged.\n")},
            {"blot.odp", syntheticDeckText(4, "fail-export 2 Slide 2 cannot be drawn.\n")},
            {"crash.ppt", syntheticDeckText(5, "crash-export 3\n")},
            {"hang.pptx", syntheticDeckText(5, "hang-export 2\n")},
            {"long.pptx", syntheticDeckText(30, "delay-export 5\n")},
            {"last.pptx", syntheticDeckText(2)},
        };
        for (const auto& [name, text] : decks) {
            // The list keeps this order, and the reports are compared in it.
            list << src.write(QLatin1String(name), text);
        }
    }

    // Each call converts the same list into a fresh output folder, so calls never see each other's
    // pictures.
    Outcome run(const QString& mode, int helpers) {
        TempFolder out;
        RunWindow window;
        window.mode = mode;
        window.folder = out.path();
        window.list = list;
        ScriptedDialogs dialogs;
        // Every run gets the same scripted answers, so a mode that asks questions is answered
        // alike with one helper and with three.
        dialogs.inputAnswers = {QStringLiteral("3")};
        dialogs.directionAnswers = {std::optional<qint16>(2)};
        OfficeOptions options;
        options.backend = kSyntheticBackend;
        options.helperProgram =
            qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-office-synthetic");
        // The hanging deck runs into these deadlines, and the "did not answer within 2 seconds"
        // report checked below comes from them.
        options.openDeadline = 2s;
        options.renderDeadline = 2s;
        options.maxIdle = helpers;
        {
            // The factory, scheduler and conversion live in this inner scope, so all three are
            // destroyed, in reverse order, before the output folder is read.
            const auto factory = makePresentationAppFactory(options);
            RenderScheduler scheduler(*factory, RenderSchedulerOptions{helpers});
            ConversionRun conversion(dialogs, *factory, scheduler, window, window);
            conversion.startSaving();
            // EXPECT rather than ASSERT, so a run that does not finish still yields an outcome to
            // compare.
            EXPECT_TRUE(test::waitFor([&] { return !conversion.running(); }));
        }
        Outcome outcome;
        for (const auto& shown : dialogs.shown) {
            outcome.shown.push_back(shown.kind + QLatin1Char(' ') + shown.text);
        }
        // Hidden files are read too, so a temporary file left behind by either run shows up as a
        // difference.
        for (const QString& name : QDir(out.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(out.file(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            outcome.files[name] = file.readAll();
        }
        return outcome;
    }
};

TEST_F(ParallelRun, ThreeHelpersShowAndWriteWhatOneDoes) {
    for (const QString& mode : {kModeEachSlide, kModeAllSlidesOneImage, kModeXSlide}) {
        SCOPED_TRACE(mode.toStdString());
        const Outcome one = run(mode, 1);
        const Outcome three = run(mode, 3);
        EXPECT_EQ(one.shown, three.shown);
        // The names are compared on their own first, so a mismatch prints only names rather than
        // every picture's bytes.
        std::vector<QString> oneNames, threeNames;
        for (const auto& [name, bytes] : one.files) {
            oneNames.push_back(name);
        }
        for (const auto& [name, bytes] : three.files) {
            threeNames.push_back(name);
        }
        EXPECT_EQ(oneNames, threeNames);
        EXPECT_TRUE(one.files == three.files) << "the pictures differ";
        ASSERT_FALSE(one.shown.empty());
        // The last box is "Done." even though several decks fail along the way.
        EXPECT_EQ(one.shown.back(), QStringLiteral("message Done."));

        if (mode == kModeEachSlide) {
            // The crash and the hang cost one slide each; the decks' other slides are there.
            const auto count = [&](const QString& text) {
                return std::count_if(one.shown.begin(), one.shown.end(),
                                     [&](const QString& s) { return s.contains(text); });
            };
            // Exactly one report each for the crash and the hang, the hang reported through the
            // 2-second deadline.
            EXPECT_EQ(count(QStringLiteral("stopped")), 1);
            EXPECT_EQ(count(QStringLiteral("did not answer within 2 seconds")), 1);
            for (const char* name : {"crash_Slide1.jpg", "crash_Slide2.jpg", "crash_Slide4.jpg",
                                     "crash_Slide5.jpg", "hang_Slide1.jpg", "hang_Slide3.jpg",
                                     "hang_Slide5.jpg", "long_Slide30.jpg", "last_Slide2.jpg"}) {
                EXPECT_EQ(one.files.count(QLatin1String(name)), 1u) << name;
            }
            // Only the slide that crashed and the slide that hung are missing.
            EXPECT_EQ(one.files.count(QStringLiteral("crash_Slide3.jpg")), 0u);
            EXPECT_EQ(one.files.count(QStringLiteral("hang_Slide2.jpg")), 0u);
        }
    }
}

}  // namespace
}  // namespace dw::test
