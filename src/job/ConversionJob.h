#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>

#include "job/ConversionParams.h"
#include "job/FileResult.h"

namespace dw {

class FailureSink;
class FinishedOutputs;
class OutputNaming;
class RenderPlan;
class RenderScheduler;
struct FileNames;

// One conversion: a list of presentations turned into pictures, the way every front end runs
// it. Parameters in (ConversionParams), signals out, a stop.
//
// run() converts the files one after the other in list order, while the scheduler's helpers
// render ahead; start() does the same on a thread of the job's own. The signals come from that
// thread: progress per file and per slide, a typed result per file, and finished() last.
// Failures are also handed to the parameters' onFailure as they happen, so that a window can
// show each at its moment.
class ConversionJob : public QObject {
    Q_OBJECT

  public:
    ConversionJob(ConversionParams params, RenderScheduler& scheduler);
    // Stops a run that start() began and waits for its thread.
    ~ConversionJob() override;

    void run();
    void start();
    // Waits for the thread start() began.
    void wait();

    // Any thread: the options from now on (the next file's mode and output, the next picture's
    // quality), for a job made with liveOptions.
    void setOptions(const JobOptions& options);

    // Any thread: nothing more is converted; the picture being written is finished (or not
    // written at all), the helpers at work are ended. finished() still comes.
    void requestStop();
    bool stopRequested() const { return stopped_; }

    // After finished(): what became of each file, in list order (files not reached have none).
    const std::vector<FileResult>& results() const { return results_; }
    // The helpers could not be started at all (with startHelpersFirst).
    const std::optional<Failure>& startFailure() const { return startFailure_; }

  Q_SIGNALS:
    // The helpers could not be started; every file fails with it.
    void helpersUnavailable(const QString& description);
    // How many files are to be converted (not refused, not finished before), before the first.
    void filesPlanned(int files);
    void fileStarted(int index, const QString& path);
    // File index was opened (or failed to be): this many of its slides are to be rendered.
    void fileCounted(int index, int slides);
    // done of total slides of file index have been taken from the helpers.
    void slideDone(int index, int done, int total);
    void fileFinished(const dw::FileResult& result);
    void finished();

  private:
    struct Turn;
    FileResult result(std::size_t index) const;
    JobOptions optionsNow() const;
    SlideChoice choiceOf(SaveMode mode) const;

    // The steps of run(), in order.
    int planTurns(const JobOptions& first);
    std::optional<FileResult> decideBefore(std::size_t index, FinishedOutputs* finishedBefore);
    int startHelpers(int toConvert);
    void planRenders(std::size_t from, SaveMode mode);
    FileResult convert(std::size_t index);
    void convertIn(SaveMode mode, std::size_t index, FileResult& r, FailureSink& failures);
    void tellNotice(std::size_t index, const QString& notice, FileResult& r);
    void finish();

    ConversionParams params_;
    mutable std::mutex optionsMutex_;  // guards params_.options, which setOptions() changes
    RenderScheduler& scheduler_;
    std::unique_ptr<OutputNaming> naming_;
    // What the run asks the helpers to render (made at once, so that a stop reaches it).
    std::unique_ptr<RenderPlan> plan_;
    std::atomic<bool> stopped_{false};
    std::thread thread_;
    std::vector<Turn> turns_;
    std::vector<FileResult> results_;
    std::optional<Failure> startFailure_;
};

}  // namespace dw
