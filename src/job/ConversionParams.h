#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "job/SaveModes.h"
#include "pictures/SavePicture.h"
#include "render/SlideChoice.h"
#include "report/Failure.h"
#include "report/FailureSink.h"

namespace dw {

// One presentation of a conversion job.
struct JobFile {
    QString path;
    // Its output folder followed by the separator. Unset: from the output rule, when its turn
    // comes.
    std::optional<QString> prefix;
    // The base name its pictures are written under. Unset: its own, unless an earlier file of
    // the job has taken it (decided in list order when its turn comes).
    std::optional<QString> base;
    // Told when its turn comes (why it does not have its own name).
    QString notice;
    // Not converted, for this reason.
    std::optional<Failure> refusal;
};

// Where pictures go when a file does not say.
enum class OutputRule {
    ToFolder,      // into JobOptions::folder
    BesideSource,  // next to each presentation
    KeepPrevious,  // wherever the file before went (nowhere chosen)
};

// The choices a job may be told again while it runs: the window's controls, read afresh for
// each file, and the quality for each picture.
struct JobOptions {
    std::optional<SaveMode> mode;  // none: a file's turn passes without converting it
    OutputRule output = OutputRule::ToFolder;
    QString folder;  // as typed, for OutputRule::ToFolder
    quint8 quality = 85;
};

// Everything a conversion job is given when it is made.
struct ConversionParams {
    std::vector<JobFile> files;
    JobOptions options;
    // When set, called (on the job's thread) for each file and each picture instead of reading
    // options: what the controls say at that moment.
    std::function<JobOptions()> optionsNow;

    qint16 slide = 0;  // for SaveMode::XSlide
    // An x that is no 16-bit number: every file in that mode fails with this at the run's
    // step 164.
    std::optional<Failure> slideProblem;
    bool topToBottom = true;  // stitching direction
    // The rest of what is rendered: only the slides listed, hidden ones left out, the size.
    SlideChoice extras;
    PictureFormat format = PictureFormat::Jpeg;
    // Files whose pictures an earlier run finished are skipped (their prefix and base must be
    // given).
    bool skipExisting = false;
    // Start the helpers before the first file; when none can be started, that is the run's
    // one failure and no file is tried. Otherwise each file reports it.
    bool startHelpersFirst = false;

    // A stopped run ends every helper of the scheduler, also those kept warm, so that none is
    // left (a window's run; a service shares its helpers among its requests).
    bool endHelpersWhenStopped = false;

    // Called on the job's thread with each failed step as it happens, and with each notice;
    // the job goes on when they return (the window shows its box and waits for OK).
    std::function<void(int file, const StepFailure&)> onFailure;
    std::function<void(int file, const QString&)> onNotice;
};

}  // namespace dw
