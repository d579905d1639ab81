#pragma once

#include <vector>

#include <QString>

#include "FakePresentationApp.h"
#include "job/ConversionJob.h"
#include "render/RenderScheduler.h"

namespace dw::test {

// One conversion job at a time over the in-process fake application, run on the test's
// thread, with what it reported kept.
class JobHarness {
  public:
    explicit JobHarness(int helpers = 1) : scheduler_(apps, RenderSchedulerOptions{helpers}) {}

    // Runs params (failures are kept as they come); the results, one per file.
    std::vector<FileResult> run(ConversionParams params) {
        params.onFailure = [this](int, const StepFailure& failure) { failures.push_back(failure); };
        ConversionJob job(std::move(params), scheduler_);
        job.run();
        return job.results();
    }

    // One file in mode, its pictures into prefix.
    FileResult convert(SaveMode mode, const QString& path, const QString& prefix,
                       ConversionParams params = {}) {
        params.files = {JobFile{path, prefix, {}, {}, {}}};
        params.options.mode = mode;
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

  private:
    RenderScheduler scheduler_;
};

}  // namespace dw::test
