#pragma once

#include <QString>

namespace dw {

class Dialogs;
class PresentationAppFactory;
class RenderScheduler;
class RunInputs;
class RunProgress;

// The conversion run behind "Start Saving As JPG": checks, the one mode question, then each
// listed presentation through the procedure of the selected save mode, ending with "Done.".
// Reads the window through RunInputs, shows progress through RunProgress; failures are
// reported through Dialogs and never escape.
//
// The slides are rendered by the scheduler's helpers, ahead of the steps, which take them in
// list and slide order; what the user sees does not depend on how many helpers there are.
// apps is asked only whether the presentation application is already running.
class ConversionRun {
  public:
    ConversionRun(Dialogs& dialogs, PresentationAppFactory& apps, RenderScheduler& scheduler,
                  RunInputs& inputs, RunProgress& progress);

    // The click handler. A click while a run is going does nothing.
    void startSaving();

    bool running() const { return running_; }

  private:
    Dialogs& dialogs_;
    PresentationAppFactory& apps_;
    RenderScheduler& scheduler_;
    RunInputs& inputs_;
    RunProgress& progress_;
    bool running_ = false;
};

}  // namespace dw
