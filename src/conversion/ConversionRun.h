#pragma once

#include <QString>

namespace dw {

class Dialogs;
class PresentationAppFactory;
class RunInputs;
class RunProgress;

// The conversion run behind "Start Saving As JPG": checks, the one mode question, then each
// listed presentation through the procedure of the selected save mode, ending with "Done.".
// Reads the window through RunInputs, shows progress through RunProgress; failures are
// reported through Dialogs and never escape.
class ConversionRun {
  public:
    ConversionRun(Dialogs& dialogs, PresentationAppFactory& apps, RunInputs& inputs,
                  RunProgress& progress);

    // The click handler. A click while a run is going does nothing.
    void startSaving();

    bool running() const { return running_; }

  private:
    Dialogs& dialogs_;
    PresentationAppFactory& apps_;
    RunInputs& inputs_;
    RunProgress& progress_;
    bool running_ = false;
};

}  // namespace dw
