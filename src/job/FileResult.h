#pragma once

#include <optional>
#include <vector>

#include <QMetaType>
#include <QString>
#include <QStringList>

#include "fonts/FontReport.h"
#include "report/FailureSink.h"

namespace dw {

// What became of one file of a conversion job.
struct FileResult {
    enum class Status { Converted, Skipped, Failed };

    int index = 0;  // its place in the job's list, from 0
    QString path;
    Status status = Status::Converted;
    QStringList pictures;      // the pictures written, in order
    QStringList pictureNames;  // the names they are shown under, in the same order
    // Slides in them: one a picture, or those stitched into the one picture.
    int slides = 0;
    std::vector<StepFailure> failures;  // every failed step, in order
    QStringList notices;                // told before it was converted (a renamed file)
    double seconds = 0;
    bool stopped = false;  // the run was stopped before the file was finished
    // Decided before the conversion began (refused, finished by an earlier run, no helper to
    // be had), not converted now.
    bool decidedBefore = false;
    // The fonts its slides' text asked for and what drew them; none when the helpers could
    // not tell, or nothing was rendered.
    std::optional<FontReport> fonts;

    // The failures that are causes of their own, in order.
    std::vector<StepFailure> causes() const;
};

// "converted", "skipped", "failed".
QString statusWord(FileResult::Status status);

}  // namespace dw

Q_DECLARE_METATYPE(dw::FileResult)
