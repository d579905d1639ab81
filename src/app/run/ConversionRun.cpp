/*
 * Runs one conversion from the window's thread. startSaving() checks the list, the output folder
 * and a running presentation application, asks the mode's one question, takes the list as it
 * stands and starts a ConversionJob on a thread of its own. The job's failures and notices come
 * back through OwnerThreadCalls, which shows each box on this object's thread, and FailureBoxes
 * decides which failures get a box. The job's signals move the progress bar. Its queued finished
 * signal joins and drops the job, and finish() then resets the progress, shows "Done." unless the
 * run was stopped, clears running_ and emits ended().
 */
#include "app/run/ConversionRun.h"

#include <algorithm>

#include "app/run/ApplicationChecks.h"
#include "app/run/RunPorts.h"
#include "dialogs/Dialogs.h"
#include "job/ConversionJob.h"
#include "job/SaveModes.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "settings/SettingValues.h"
#include "util/FileTests.h"
#include "util/Numbers.h"
#include "util/OwnerThreadCalls.h"
#include "util/Paths.h"

namespace dw {

namespace {

constexpr int kErrDivisionByZero = 11;

// Prompt and title of the input box that askSlideNumber() shows for the slide number of the x
// mode.
const QString kAskXPrompt = QStringLiteral("Enter X: ");
const QString kAskXTitle = QStringLiteral("Input X");

}  // namespace

ConversionRun::ConversionRun(Dialogs& dialogs, PresentationAppFactory& apps,
                             RenderScheduler& scheduler, RunInputs& inputs, RunProgress& progress)
    : dialogs_(dialogs), apps_(apps), scheduler_(scheduler), inputs_(inputs), progress_(progress) {}

ConversionRun::~ConversionRun() {
    // stopAll() comes before the reset because the job's thread may be waiting on a box call that
    // only this thread can run, and the reset waits for that thread.
    if (calls_) {
        calls_->stopAll();
    }
    job_.reset();  // stops it and waits for its thread
}

JobOptions ConversionRun::readOptions() const {
    JobOptions options;
    options.mode = saveModeOfText(inputs_.saveModeText());
    // ToFolder wins when both rules are set; KeepPrevious is used only when neither is.
    options.output = inputs_.savesToFolder()       ? OutputRule::ToFolder
                     : inputs_.savesBesideSource() ? OutputRule::BesideSource
                                                   : OutputRule::KeepPrevious;
    options.folder = inputs_.folderText();
    options.quality = inputs_.quality();
    return options;
}

void ConversionRun::setFollowOnBoxes(std::function<bool()> followOnBoxes) {
    boxes_ = FailureBoxes(std::move(followOnBoxes));
}

void ConversionRun::startSaving() {
    StepTrap trap(dialogs_, location::kStartSaving);
    // running_ stays true from step 102 until finish(), so a second click during the questions or
    // the job returns here.
    if (trap.test(100, [&] { return running_; })) {
        return;
    }
    trap.step(102, [&] { running_ = true; });
    // Only this early return clears running_; after it, the run always starts a job even if a
    // later step failed.
    if (!readyToStart(trap)) {
        running_ = false;
        return;
    }
    ConversionParams params;
    askModeQuestion(trap, params);
    takeList(trap, params);
    params.options = readOptions();
    // Because liveOptions is set, optionsChanged() can hand the job new options while it runs.
    params.liveOptions = true;            // the window's choices are told again as they change
    params.endHelpersWhenStopped = true;  // a stopped run leaves no helper behind
    startJob(std::move(params));
}

// Steps 104 to 108: something to convert, somewhere to put it, and no presentation
// application the user would rather close first.
bool ConversionRun::readyToStart(StepTrap& trap) {
    if (trap.test(104, [&] { return inputs_.listCount() == 0; })) {
        trap.step(178, [&] { dialogs_.message(QStringLiteral("No files added.")); });
        return false;
    }
    // When the results go beside each source, the folder text is never checked. Under both other
    // rules it must name an existing folder.
    if (!trap.test(106,
                   [&] { return isFolder(inputs_.folderText()) || inputs_.savesBesideSource(); })) {
        trap.step(176, [&] {
            dialogs_.message(
                QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return false;
    }
    // A true answer from warnPowerPointOpen means the user chose not to go on, so it is negated
    // into "not ready".
    return !trap.value(108, false, [&] { return warnPowerPointOpen(apps_, dialogs_); });
}

// Steps 110 to 124: the one question the save mode needs, the slide number x or the
// stitching direction.
void ConversionRun::askModeQuestion(StepTrap& trap, ConversionParams& params) {
    qint16 direction = 1;
    // direction stays 1, top to bottom, unless step 124 gets a choice; a dialog that returns no
    // choice keeps it.
    trap.step(110, [&] { direction = 1; });
    QString x;
    if (trap.test(112, [&] {
            // The match ignores case and finds "x slide" anywhere in the mode's text.
            return inputs_.saveModeText().contains(QStringLiteral("x slide"), Qt::CaseInsensitive);
        })) {
        x = askSlideNumber(trap);
    } else if (trap.test(122, [&] { return inputs_.saveModeText() == kModeAllSlidesOneImage; })) {
        trap.step(124, [&] {
            if (const std::optional<qint16> chosen = dialogs_.chooseDirection()) {
                direction = *chosen;
            }
        });
    }
    // Runs in every mode, also when x was never asked. A Failure here is not thrown on but kept in
    // slideProblem, so the run still starts.
    try {
        params.slide = toInteger16(x);
    } catch (const Failure& failure) {
        params.slideProblem = failure;  // reported for each file converted in the x mode
    }
    params.topToBottom = direction == 1;
}

// Steps 114 to 120: asked until the answer is a number.
QString ConversionRun::askSlideNumber(StepTrap& trap) {
    QString x;
    for (;;) {
        trap.step(114, [&] { x = dialogs_.inputBox(kAskXPrompt, kAskXTitle, QString()); });
        // Steps 116 and 120 test the same thing: a non-number shows the message and then goes
        // round again, e.g. "abc" is refused and asked again, while "3" is returned as text.
        if (trap.test(116, [&] { return !parseNumber(x).has_value(); })) {
            trap.step(118, [&] { dialogs_.message(QStringLiteral("Must be a numeric entry.")); });
        }
        if (!trap.test(120, [&] { return !parseNumber(x).has_value(); })) {
            return x;
        }
    }
}

// Steps 126 and 128: the list as it stands now; items added later are not converted by this
// run.
void ConversionRun::takeList(StepTrap& trap, ConversionParams& params) {
    trap.step(126, [&] {
        // The count is read once, so entries added while the job runs are left out. The indices
        // are 1-based, matching listPathAt().
        const int last = inputs_.listCount();
        for (int i = 1; i <= last; ++i) {
            JobFile file;
            trap.step(128, [&] { file.path = inputs_.listPathAt(i); });
            params.files.push_back(std::move(file));
        }
    });
}

// The job on a thread of its own; each box is shown on the window's thread, and the job waits
// until it is closed.
void ConversionRun::startJob(ConversionParams params) {
    // The callbacks below hold calls by reference; they stay valid because jobFinished() resets
    // calls_ only after the job's thread has been joined.
    calls_ = std::make_unique<OwnerThreadCalls>(this);
    OwnerThreadCalls& calls = *calls_;
    // Clears which files have shown a box, so a file at the same place as one in the previous run
    // can show its first box again.
    boxes_.startRun();
    params.onFailure = [this, &calls](int file, const StepFailure& failure) {
        // Each callback runs on the job's thread and hands the box over to this object's thread.
        // The failure is captured by value, so the copy outlives the job's own.
        calls.call([this, file, failure] {
            if (boxes_.shows(file)) {
                reportApplicationError(dialogs_, failure.location, failure.step,
                                       failure.description);
            }
        });
    };
    params.onNotice = [this, &calls](int, const QString& notice) {
        calls.call([this, notice] { dialogs_.message(notice); });
    };

    // The paths are collected before params is moved into the job.
    QStringList files;
    for (const JobFile& file : params.files) {
        files << file.path;
    }
    job_ = std::make_unique<ConversionJob>(std::move(params), scheduler_);
    connect(job_.get(), &ConversionJob::fileStarted, this, &ConversionRun::fileStarted);
    connect(job_.get(), &ConversionJob::slideDone, this, &ConversionRun::slideDone);
    connect(job_.get(), &ConversionJob::fileFinished, this, &ConversionRun::fileFinished);
    // Queued, so jobFinished() runs later from the event loop, not inside the job's own emit, and
    // can wait for the job's thread and delete the job.
    connect(job_.get(), &ConversionJob::finished, this, &ConversionRun::jobFinished,
            Qt::QueuedConnection);
    // Emitted before start(), so the listeners are connected before the job can send a signal.
    Q_EMIT jobStarted(job_.get(), files);
    Q_EMIT converting(true);
    job_->start();
}

void ConversionRun::stop() {
    if (job_) {
        // stopAll() releases any box the job is waiting on, so the stop request is not held up
        // behind a box.
        calls_->stopAll();
        job_->requestStop();
    }
}

void ConversionRun::optionsChanged() {
    if (job_) {
        job_->setOptions(readOptions());
    }
}

void ConversionRun::setProgress(double filesDone) {
    StepTrap trap(dialogs_, location::kStartSaving);
    trap.step(130, [&] {
        // The divisor is the list's count at this moment, not the number of files the run took.
        // For example, 4 entries and 1.5 files done give 37.5. An empty list throws inside the
        // step instead of dividing by zero.
        const int count = inputs_.listCount();
        if (count == 0) {
            throw Failure(QStringLiteral("Division by zero"), kErrDivisionByZero);
        }
        progress_.setProgressValue(filesDone / count * 100.0);
    });
}

void ConversionRun::fileStarted(int index, const QString& path) {
    // index is 0-based, so it equals the number of files already done.
    setProgress(index);
    StepTrap trap(dialogs_, location::kStartSaving);
    trap.step(132, [&] {
        progress_.setProgressCaption(QStringLiteral("Processing: ") + fileNameOfPath(path));
    });
    trap.step(136, [&] { progress_.setBusy(true); });
}

void ConversionRun::slideDone(int index, int done, int total) {
    if (total > 0) {
        // For example, file index 2 with 3 of 4 slides done gives 2.75 files. done is capped at
        // total, so the value never passes the next file, and a total of 0 changes nothing.
        setProgress(index + static_cast<double>(std::min(done, total)) / total);
    }
}

void ConversionRun::fileFinished(const FileResult& result) {
    if (!result.stopped) {
        setProgress(result.index + 1);
    }
}

void ConversionRun::jobFinished() {
    // Read before the job is reset, since the stop request decides whether "Done." is shown.
    const bool stopped = job_->stopRequested();
    job_->wait();
    job_.reset();
    calls_.reset();
    Q_EMIT converting(false);
    finish(!stopped);
}

void ConversionRun::finish(bool showDone) {
    StepTrap trap(dialogs_, location::kStartSaving);
    trap.step(168, [&] { progress_.setBusy(false); });
    trap.step(170, [&] { progress_.setProgressValue(0); });
    trap.step(172, [&] { progress_.setProgressCaption(QStringLiteral("Progress Bar")); });
    if (showDone) {
        trap.step(174, [&] { dialogs_.message(QStringLiteral("Done.")); });
    }
    // Cleared last, after the boxes of steps 168 to 174, so a click during them still does
    // nothing.
    running_ = false;
    Q_EMIT ended();
}

}  // namespace dw
