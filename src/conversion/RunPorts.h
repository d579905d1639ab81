#pragma once

#include <QString>
#include <QtGlobal>

namespace dw {

// What a conversion run reads from the window (or from the command line's flags). Every value
// is read afresh when it is needed, so a change made while the run yields applies from then on.
class RunInputs {
  public:
    virtual ~RunInputs() = default;

    virtual int ListCount() = 0;
    // Entry index (1-based); throws Failure when index is outside 1..ListCount().
    virtual QString ListPathAt(int index) = 0;
    // The selected save mode's text (Combo1).
    virtual QString SaveModeText() = 0;
    virtual bool Option1Selected() = 0;  // results into FolderText()
    virtual bool Option2Selected() = 0;  // results next to each source
    virtual QString FolderText() = 0;    // Text3
    // The JPG quality (Slider1), read at the moment each JPG is written.
    virtual quint8 Quality() = 0;
};

// What a conversion run shows while it works.
class RunProgress {
  public:
    virtual ~RunProgress() = default;

    virtual void SetProgressValue(double percent) = 0;  // 0..100, may be fractional
    virtual void SetProgressCaption(const QString& caption) = 0;
    virtual void SetBusy(bool busy) = 0;  // the hourglass pointer
};

}  // namespace dw
