#pragma once

#include <utility>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "conversion/SavePicture.h"
#include "conversion/render/SlideChoice.h"

namespace dw {

// What --skip-existing looks at: whether an earlier run converted a presentation, in the mode
// and with the slides of this run, to the end. Every picture says which slides of how many
// its conversion writes; the conversion finished when every one of them is there and newer
// than the presentation. Costs a look at each picture, a listing of each output folder (once,
// to find a marked picture) and a few bytes of that picture, never a LibreOffice start.
class FinishedOutputs {
  public:
    FinishedOutputs(SlideChoice choice, PictureFormat format)
        : choice_(std::move(choice)), format_(format) {}

    // True, with the pictures' names in outputs, when source's pictures under prefix + base
    // are all there.
    bool finished(const QString& source, const QString& prefix, const QString& base,
                  QStringList* outputs);

  private:
    const QSet<QString>& namesIn(const QString& folder);

    SlideChoice choice_;
    PictureFormat format_;
    QHash<QString, QSet<QString>> listings_;
};

}  // namespace dw
