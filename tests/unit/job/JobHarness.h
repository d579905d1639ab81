#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

#include <gtest/gtest.h>
#include <QString>

#include "FakePresentationApp.h"
#include "job/ConversionJob.h"
#include "render/RenderScheduler.h"

namespace dw::test {

// One conversion job at a time over the in-process fake application, with what it reported
// kept. The job runs on a thread of its own under a watchdog: one that hangs fails its test.
class JobHarness {
  public:
    explicit JobHarness(int helpers = 1) : scheduler_(apps, RenderSchedulerOptions{helpers}) {}

    // Runs params (failures are kept as they come); the results, one per file.
    std::vector<FileResult> run(ConversionParams params) {
        params.onFailure = [this](int, const StepFailure& failure) { failures.push_back(failure); };
        ConversionJob job(std::move(params), scheduler_);
        runWatched(job);
        return job.results();
    }

    // Runs job on its thread; one that has not finished in time is stopped and fails the test,
    // and one that does not even stop ends the test program.
    static void runWatched(ConversionJob& job, std::chrono::seconds limit = kWatchdog) {
        std::promise<void> finished;
        QObject::connect(
            &job, &ConversionJob::finished, &job, [&finished] { finished.set_value(); },
            Qt::DirectConnection);
        std::future<void> done = finished.get_future();
        job.start();
        if (done.wait_for(limit) != std::future_status::ready) {
            ADD_FAILURE() << "the job did not finish within " << limit.count() << " s";
            job.requestStop();
            if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                std::fprintf(stderr, "the job did not stop either; giving up\n");
                std::_Exit(1);
            }
        }
        job.wait();
    }

    // One file in mode, its pictures into folder.
    FileResult convert(SaveMode mode, const QString& path, const QString& folder,
                       ConversionParams params = {}) {
        params.files = {JobFile{path, {}, {}, {}}};
        params.options.mode = mode;
        params.options.output = OutputRule::ToFolder;
        params.options.folder = folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
        return run(std::move(params)).at(0);
    }

    // The step numbers of the failures so far, in order.
    QList<int> steps() const {
        QList<int> numbers;
        for (const StepFailure& failure : failures) {
            numbers << failure.step;
        }
        return numbers;
    }

    RenderScheduler& scheduler() { return scheduler_; }

    FakeApps apps;
    std::vector<StepFailure> failures;

    static constexpr std::chrono::seconds kWatchdog{60};

  private:
    RenderScheduler scheduler_;
};

}  // namespace dw::test
