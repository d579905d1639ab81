#pragma once

#include <optional>

#include <QString>

#include "job/ConversionParams.h"
#include "job/OutputClaims.h"
#include "pictures/SavePicture.h"
#include "report/Failure.h"

namespace dw {

// Where one file's pictures go and what they are called.
struct FileNames {
    QString prefix;     // the output folder followed by the separator
    QString base;       // the base name they are written under
    QString shownBase;  // the base name they are shown under: base, unless stored under another
    QString notice;     // told when its turn comes: why it does not have its own name
    std::optional<Failure> refusal;  // no folder for them: the file is not converted
};

// The one place a job's pictures are named: the output rule's folder for each file, and a base
// name that no earlier file of the job has taken (OutputClaims). Files are named in list order,
// each once, so names never depend on which helper was faster or which share converts a file.
class OutputNaming {
  public:
    OutputNaming(BaseNames baseNames, PictureFormat format);

    // The names of file, the index-th of the job's list, under options; its pictures are one
    // per slide, or the whole presentation in one.
    FileNames name(const JobFile& file, std::size_t index, const JobOptions& options,
                   bool wholePresentation);
    // Only the folder file's pictures would go into (it takes no name).
    FileNames folderOf(const JobFile& file, const JobOptions& options);

  private:
    // The output folder followed by the separator, or why there is none.
    QString prefixFor(const QString& path, const JobOptions& options, QString* problem);
    // Makes prefix's folder for OutputRule::MirrorTree; why not, when it cannot be made.
    static QString madeFolder(const QString& prefix);

    OutputClaims claims_;
    PictureFormat format_;
    QString previousPrefix_;
};

}  // namespace dw
