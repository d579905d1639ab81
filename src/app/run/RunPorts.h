#pragma once

#include <QString>
#include <QtGlobal>

namespace dw {

// What a conversion run reads from the window (or from the command line's flags). Every value
// is read afresh when it is needed, so a change made while the run yields applies from then on.
class RunInputs {
  public:
    virtual ~RunInputs() = default;

    virtual int listCount() = 0;
    // Entry index (1-based); throws Failure when index is outside 1..listCount().
    virtual QString listPathAt(int index) = 0;
    // The selected save mode's text.
    virtual QString saveModeText() = 0;
    virtual bool savesToFolder() = 0;      // results into folderText()
    virtual bool savesBesideSource() = 0;  // results next to each source
    virtual QString folderText() = 0;      // the output folder as typed
    // The JPG quality (the slider), read at the moment each JPG is written.
    virtual quint8 quality() = 0;
};

// What a conversion run shows while it works.
class RunProgress {
  public:
    virtual ~RunProgress() = default;

    virtual void setProgressValue(double percent) = 0;  // 0..100, may be fractional
    virtual void setProgressCaption(const QString& caption) = 0;
    virtual void setBusy(bool busy) = 0;  // the hourglass pointer
};

}  // namespace dw
