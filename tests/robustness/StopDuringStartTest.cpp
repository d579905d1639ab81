// A run stopped while its helpers start (the synthetic helper takes a minute to say hello,
// far past the watchdog): the stop does not wait for the start, the helpers being started are
// ended, and nothing is reported but the stop. With the helpers started before the first
// file (the command line's warm-up) and started as the files need them (the window's run).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "RobustnessSupport.h"
#include "helpers/HelperCensus.h"
#include "helpers/OfficeAppFactory.h"
#include "job/ConversionJob.h"
#include "render/RenderScheduler.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace std::chrono_literals;

// Far longer than a stop may take, far shorter than the start the helper is held in.
constexpr auto kWatchdog = 20s;

template <typename Predicate>
bool within(std::chrono::seconds limit, Predicate done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(StopDuringStart, TheRunEndsWithoutWaitingForTheStart) {
    for (const bool warmUpFirst : {true, false}) {
        SCOPED_TRACE(warmUpFirst ? "helpers started before the first file" : "started as needed");
        TempFolder work;
        const QString out = work.mkdir(QStringLiteral("out"));
        const QString deck = work.write(QStringLiteral("talk.pptx"), syntheticDeckText(3));
        // Every helper started is slow to start: a successor started in its place as well.
        const QString fates =
            work.write(QStringLiteral("fates"), QByteArray("start slow\n").repeated(8));
        qputenv("DW_SYNTHETIC_FATES", fates.toLocal8Bit());

        OfficeOptions options;
        options.backend = kSyntheticBackend;
        options.helperProgram =
            qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-office-synthetic");
        options.openDeadline = 120s;
        options.census = std::make_shared<HelperCensus>();
        const auto factory = makePresentationAppFactory(options);
        std::promise<void> finished;
        {
            RenderScheduler scheduler(*factory, RenderSchedulerOptions{2});
            ConversionParams params;
            params.files = {JobFile{deck, {}, {}, {}}};
            params.options.mode = SaveMode::EachSlide;
            params.options.output = OutputRule::ToFolder;
            params.options.folder = out;
            params.startHelpersFirst = warmUpFirst;
            params.endHelpersWhenStopped = true;
            ConversionJob job(std::move(params), scheduler);
            QObject::connect(
                &job, &ConversionJob::finished, &job, [&finished] { finished.set_value(); },
                Qt::DirectConnection);
            job.start();
            ASSERT_TRUE(within(kWatchdog, [&] { return options.census->count().running > 0; }))
                << "no helper started";
            std::this_thread::sleep_for(200ms);  // well inside its start

            job.requestStop();
            if (finished.get_future().wait_for(kWatchdog) != std::future_status::ready) {
                std::fprintf(stderr, "the stopped run waited for its helpers' start\n");
                std::_Exit(1);
            }
            job.wait();
            EXPECT_FALSE(job.startFailure()) << job.startFailure()->description().toStdString();
            for (const FileResult& result : job.results())
                EXPECT_TRUE(result.failures.empty());
        }
        EXPECT_EQ(options.census->count().running, 0) << "a helper was left";
        EXPECT_TRUE(entriesBelow(out).isEmpty());
        qunsetenv("DW_SYNTHETIC_FATES");
    }
}

}  // namespace
}  // namespace dw::test
