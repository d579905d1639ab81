#pragma once

#include <utility>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "pictures/PictureMark.h"
#include "pictures/SavePicture.h"
#include "render/SlideChoice.h"

namespace dw {

// What --skip-existing looks at: whether an earlier run converted this very presentation, in
// the mode and with the slides of this run, to the end. Every picture says which slides of how
// many its conversion writes, and the size and digest of the deck it was made from; the
// conversion finished when every one of its pictures is there and the deck is the same (file
// times are not trusted: a deck copied in with its old time is another deck). Costs a look at
// each picture, a listing of each output folder (once, to find a marked picture), a few bytes
// of that picture and one read of the deck, never a LibreOffice start.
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
    // The mark of picture, when it has one that names a deck.
    static std::optional<PictureMark> markOf(const QString& picture);

    SlideChoice choice_;
    PictureFormat format_;
    QHash<QString, QSet<QString>> listings_;
};

}  // namespace dw
