// The render scheduler against the in-process fake application: what a run shows and writes
// does not depend on the number of helpers, a lost presentation costs one slide (or, when it
// will not open again, one more report and the rest of the file), and pictures waiting to be
// taken stay within the memory budget.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>

#include "FakePresentationApp.h"
#include "JobHarness.h"
#include "app/run/ConversionRun.h"
#include "job/SaveModes.h"
#include "render/RenderChoice.h"
#include "render/RenderScheduler.h"
#include "report/Failure.h"
#include "support/RunWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace dw {
namespace {

using test::TempFolder;

// What a run left: the texts shown, in order, and every file written with its bytes.
struct RunResult {
    QStringList shown;
    std::map<QString, QByteArray> files;
};

class Scheduling : public ::testing::Test {
  protected:
    TempFolder src;
    test::FakeApps apps;

    QString deck(const QString& name, int slides,
                 const std::function<void(test::FakeDeck&)>& bad = {}) {
        const QString path = src.file(name);
        apps.addDeck(path, slides, QSize(64, 36));
        if (bad) {
            bad(apps.decks[path]);
        }
        return path;
    }

    RunResult run(const QStringList& list, const QString& mode, int helpers) {
        TempFolder out;
        test::RunWindow window;
        window.list = list;
        window.mode = mode;
        window.folder = out.path() + QLatin1Char('/');
        apps.forgetOpens();
        test::ScriptedDialogs dialogs;
        dialogs.inputAnswers = {QStringLiteral("3")};
        dialogs.directionAnswers = {std::optional<qint16>(1)};
        {
            RenderScheduler scheduler(apps, RenderSchedulerOptions{helpers});
            ConversionRun conversion(dialogs, apps, scheduler, window, window);
            conversion.startSaving();
            EXPECT_TRUE(test::waitFor([&] { return !conversion.running(); }));
        }
        RunResult result;
        for (const auto& shown : dialogs.shown) {
            result.shown << shown.text;
        }
        for (const QString& name : QDir(out.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(out.file(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            result.files[name] = file.readAll();
        }
        return result;
    }

    static QStringList names(const RunResult& result) {
        QStringList list;
        for (const auto& [name, bytes] : result.files) {
            list << name;
        }
        return list;
    }
};

TEST_F(Scheduling, OneHelperOrThreeShowAndWriteTheSame) {
    const QStringList list = {
        deck(QStringLiteral("good.pptx"), 3),
        deck(QStringLiteral("closed.pptx"), 2, [](test::FakeDeck& d) { d.failOpen = true; }),
        deck(QStringLiteral("blot.pptx"), 4, [](test::FakeDeck& d) { d.failExport = {2}; }),
        deck(QStringLiteral("lost.pptx"), 5, [](test::FakeDeck& d) { d.loseOnExport = {2}; }),
        deck(QStringLiteral("gone.pptx"), 5,
             [](test::FakeDeck& d) {
                 d.loseOnExport = {2};
                 d.opensAllowed = 1;
             }),
        deck(QStringLiteral("long.pptx"), 40),
    };
    for (const QString& mode : {kModeEachSlide, kModeAllSlidesOneImage, kModeXSlide}) {
        SCOPED_TRACE(mode.toStdString());
        const RunResult one = run(list, mode, 1);
        const RunResult three = run(list, mode, 3);
        EXPECT_EQ(one.shown, three.shown);
        EXPECT_EQ(names(one), names(three));
        EXPECT_TRUE(one.files == three.files) << "the pictures differ";
        EXPECT_EQ(one.shown.last(), QStringLiteral("Done."));
    }

    // A presentation lost while slide 2 renders costs that slide; one that then will not open
    // again costs one more report, and nothing after it is rendered or reported.
    const RunResult each = run(list, kModeEachSlide, 2);
    EXPECT_EQ(each.shown.filter(QStringLiteral("stopped while exporting slide 2")).size(), 2);
    EXPECT_EQ(each.shown.filter(QStringLiteral("Cannot open ") + list[4]).size(), 1);
    const QStringList written = names(each);
    for (const char* name : {"lost_Slide1.jpg", "lost_Slide3.jpg", "lost_Slide4.jpg",
                             "lost_Slide5.jpg", "gone_Slide1.jpg", "long_Slide40.jpg"}) {
        EXPECT_TRUE(written.contains(QLatin1String(name))) << name;
    }
    EXPECT_TRUE(written.filter(QStringLiteral("gone_Slide")).size() == 1)
        << written.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Scheduling, PicturesWaitingStayWithinTheBudget) {
    const QString path = src.file(QStringLiteral("many.pptx"));
    const QSize size(400, 300);
    apps.addDeck(path, 120, size);
    const qint64 slideBytes = qint64{size.width()} * size.height() * 4;
    RenderSchedulerOptions options;
    options.helpers = 3;
    options.memoryBudget = 10 * slideBytes;
    RenderScheduler scheduler(apps, options);

    const auto job = scheduler.submit(path, SlideChoice::every());
    scheduler.waitOpened(job);
    const std::size_t slots =
        scheduler.read(job, [](const RenderJob& j) { return j.slots.size(); });
    ASSERT_EQ(slots, 120u);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        // A slow consumer: the helpers run ahead until the budget stops them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const SlideResult result = scheduler.take(job, slot);
        ASSERT_FALSE(result.failure) << result.failure->description().toStdString();
        EXPECT_EQ(result.picture.size(), size);
    }
    scheduler.finish(job);
    EXPECT_GE(scheduler.peakHeldBytes(), 2 * slideBytes) << "the helpers never ran ahead";
    // The slide the consumer waits for may go one over.
    EXPECT_LE(scheduler.peakHeldBytes(), options.memoryBudget + slideBytes);
}

// A deck whose file is large is opened by a second helper while the first still opens it,
// not once the first is done: the first open is held until another begins (10 s at most).
// Every slide still comes, drawn from the right slide.
TEST_F(Scheduling, ALargeDeckIsOpenedAgainWhileItsFirstOpenRuns) {
    const QString path = src.write(QStringLiteral("large.pptx"), QByteArray(kEarlyJoinBytes, 'x'));
    apps.addDeck(path, 30, QSize(64, 36));
    std::mutex mutex;
    std::condition_variable begun;
    int opens = 0;
    bool side = false;
    apps.decks[path].beforeOpen = [&] {
        std::unique_lock lock(mutex);
        ++opens;
        begun.notify_all();
        if (opens == 1) {
            side = begun.wait_for(lock, std::chrono::seconds(10), [&] { return opens >= 2; });
        }
    };
    RenderScheduler scheduler(apps, RenderSchedulerOptions{2});
    const auto job = scheduler.submit(path, SlideChoice::every());
    scheduler.waitOpened(job);
    for (std::size_t slot = 0; slot < 30; ++slot) {
        const SlideResult result = scheduler.take(job, slot);
        ASSERT_FALSE(result.failure) << slot;
        EXPECT_EQ(result.picture.pixel(0, 0), test::slideColour(static_cast<int>(slot) + 1));
    }
    scheduler.finish(job);
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(side) << "the second helper waited for the first open";
}

// A warm-up asked for again after one that failed, and after one that started every helper:
// each answers (a failure while none can start, nothing once they can), none waits for good.
TEST_F(Scheduling, AWarmUpAfterAFailedOneAnswers) {
    RenderScheduler scheduler(apps, RenderSchedulerOptions{2});
    const auto warmUp = [&] {
        std::future<std::optional<Failure>> answer =
            std::async(std::launch::async, [&] { return scheduler.warmUp(2); });
        if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "warmUp() did not answer; giving up\n");
            std::_Exit(1);
        }
        return answer.get();
    };
    apps.failCreate = true;
    EXPECT_TRUE(warmUp().has_value());
    EXPECT_TRUE(warmUp().has_value()) << "the second warm-up after a failed one";
    apps.failCreate = false;
    EXPECT_FALSE(warmUp().has_value()) << "helpers that can start again";
    EXPECT_FALSE(warmUp().has_value()) << "helpers started already";
}

}  // namespace
}  // namespace dw

namespace dw {
namespace {

// What a job reports of the fonts that drew each deck: what the helpers that drew its slides
// said together, in the same words for any number of helpers, and nothing of a slide that was
// not drawn.
TEST(JobFontReports, SameForAnyNumberOfHelpersAndOnlyForTheSlidesDrawn) {
    TempFolder src;
    TempFolder out;
    const QString fonts = src.file(QStringLiteral("fonts.pptx"));
    const QString blind = src.file(QStringLiteral("blind.pptx"));
    const auto run = [&](int helpers, SaveMode mode) {
        test::JobHarness job(helpers);
        job.apps.addDeck(fonts, 40, QSize(64, 36));
        auto& drawn = job.apps.decks[fonts].slideFonts;
        drawn[3] = {QStringLiteral("Calibri"), {QStringLiteral("Carlito")}};
        drawn[20] = {QStringLiteral("Arial"), {QStringLiteral("Arial")}};
        drawn[37] = {QStringLiteral("Segoe UI"), {QStringLiteral("DejaVu Sans")}};
        job.apps.addDeck(blind, 2, QSize(64, 36));
        job.apps.decks[blind].fontsUntracked = true;
        ConversionParams params;
        params.files = {JobFile{fonts, {}, {}, {}}, JobFile{blind, {}, {}, {}}};
        params.options.mode = mode;
        params.options.output = OutputRule::ToFolder;
        params.options.folder = out.path();
        params.slide = 3;
        return job.run(std::move(params));
    };
    const auto requested = [](const std::optional<FontReport>& report) {
        QStringList names;
        for (const FontUse& font : report.value_or(FontReport{}).fonts)
            names << font.requested + QLatin1Char('=') + fontKindWord(font.kind);
        return names.join(QLatin1Char(' '));
    };
    const std::vector<FileResult> one = run(1, SaveMode::EachSlide);
    const std::vector<FileResult> three = run(3, SaveMode::EachSlide);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_TRUE(one[0].fonts);
    EXPECT_EQ(requested(one[0].fonts),
              QStringLiteral("Arial=present Calibri=compatible Segoe UI=substituted"));
    EXPECT_EQ(one[0].fonts->fonts, three.at(0).fonts->fonts);
    EXPECT_FALSE(one[1].fonts) << "a helper that cannot tell reports nothing";

    const std::vector<FileResult> third = run(2, SaveMode::XSlide);
    EXPECT_EQ(requested(third.at(0).fonts), QStringLiteral("Calibri=compatible"));
}

}  // namespace
}  // namespace dw
