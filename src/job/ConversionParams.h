#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "job/OutputNames.h"
#include "job/SaveModes.h"
#include "pictures/SavePicture.h"
#include "render/SlideChoice.h"
#include "report/Failure.h"
#include "report/FailureSink.h"

namespace dw {

// A file kept under a name of the program's own (an upload the service stored): its pictures
// are written under storedBase, and shown under the names its given name makes.
struct StoredAs {
    QString storedBase;
    QString givenName;
};

// One presentation of a conversion job.
struct JobFile {
    QString path;
    std::optional<StoredAs> storedAs;
    // Only named, never converted: another share of the list converts it. Its names are taken
    // in list order all the same, so that every share names its pictures as one run would.
    bool namedOnly = false;
    // Not converted, for this reason.
    std::optional<Failure> refusal;
};

// Where pictures go.
enum class OutputRule {
    ToFolder,      // into JobOptions::folder
    BesideSource,  // next to each presentation
    KeepPrevious,  // wherever the file before went (nowhere chosen)
    // Into JobOptions::folder's copy of the presentation's folder below JobOptions::treeRoot
    // (made when missing); a presentation outside treeRoot is refused.
    MirrorTree,
};

// The choices a job may be told again while it runs (setOptions): the window's controls, in
// force from the next file on, and the quality from the next picture on.
struct JobOptions {
    std::optional<SaveMode> mode;  // none: a file's turn passes without converting it
    OutputRule output = OutputRule::ToFolder;
    QString folder;    // as typed, for OutputRule::ToFolder and MirrorTree
    QString treeRoot;  // for OutputRule::MirrorTree
    quint8 quality = 85;
};

// Everything a conversion job is given when it is made.
struct ConversionParams {
    std::vector<JobFile> files;
    JobOptions options;
    // The front end may tell new options while the job runs (the window). Then each file is
    // named when its turn comes, with the options of that moment; otherwise every file is named
    // before the first is converted.
    bool liveOptions = false;
    BaseNames baseNames = BaseNames::Window;

    qint16 slide = 0;  // for SaveMode::XSlide
    // An x that is no 16-bit number: every file in that mode fails with this at the run's
    // step 164.
    std::optional<Failure> slideProblem;
    bool topToBottom = true;  // stitching direction
    // The rest of what is rendered: only the slides listed, hidden ones left out, the size.
    SlideChoice extras;
    PictureFormat format = PictureFormat::Jpeg;
    // Files whose pictures an earlier run finished are skipped (not with live options).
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
