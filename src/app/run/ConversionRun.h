#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/run/FailureBoxes.h"
#include "job/ConversionParams.h"

namespace dw {

class ConversionJob;
class Dialogs;
class OwnerThreadCalls;
class PresentationAppFactory;
class RenderScheduler;
class RunInputs;
class RunProgress;
class StepTrap;
struct FileResult;

// The run behind "Start Saving As JPG", as the window has it: the checks and the one mode
// question on the window's thread, then the list converted by a ConversionJob on a thread of
// its own, while the window shows its progress, each "Application Error" box at the moment its
// step fails (the job waits for OK), and "Done." at the end. The window tells the run when its
// choices change (optionsChanged), and the job takes them for each file and the quality for
// each picture, as the controls stand then, without asking the window's thread.
//
// The window's thread is never held up: startSaving() returns once the job has started, and
// ended() follows when the run is over.
class ConversionRun : public QObject {
    Q_OBJECT

  public:
    ConversionRun(Dialogs& dialogs, PresentationAppFactory& apps, RenderScheduler& scheduler,
                  RunInputs& inputs, RunProgress& progress);
    // Stops a run that is still going and waits for it.
    ~ConversionRun() override;

    // The click handler. A click while a run is going does nothing.
    void startSaving();
    // Stops the run going: the picture being written is finished or not written at all, no
    // helper is left, and the run ends without "Done.".
    void stop();
    // The window's choices changed: a run going takes them from its next file on (the quality
    // from its next picture).
    void optionsChanged();

    bool running() const { return running_; }

    // Asked at each failure: false shows only the first box of each file.
    void setFollowOnBoxes(std::function<bool()> followOnBoxes);

  Q_SIGNALS:
    // The job started (true) or ended (false): the window's button reads "Stop" meanwhile.
    void converting(bool busy);
    // The run is over, its last box closed.
    void ended();
    // The job converts these files (the list as the run took it); its signals tell each
    // file's turn and result.
    void jobStarted(dw::ConversionJob* job, const QStringList& files);

  private:
    JobOptions readOptions() const;
    // The steps of startSaving(), in order.
    bool readyToStart(StepTrap& trap);
    void askModeQuestion(StepTrap& trap, ConversionParams& params);
    QString askSlideNumber(StepTrap& trap);
    void takeList(StepTrap& trap, ConversionParams& params);
    void startJob(ConversionParams params);

    void fileStarted(int index, const QString& path);
    void slideDone(int index, int done, int total);
    void fileFinished(const FileResult& result);
    void jobFinished();
    void setProgress(double filesDone);
    void finish(bool showDone);

    Dialogs& dialogs_;
    PresentationAppFactory& apps_;
    RenderScheduler& scheduler_;
    RunInputs& inputs_;
    RunProgress& progress_;
    bool running_ = false;
    FailureBoxes boxes_;
    std::unique_ptr<OwnerThreadCalls> calls_;
    std::unique_ptr<ConversionJob> job_;
};

}  // namespace dw
