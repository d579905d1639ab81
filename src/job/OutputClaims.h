#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "job/OutputNames.h"
#include "pictures/SavePicture.h"

namespace dw {

// The names a run writes its pictures under. Two presentations of one run that would write
// the same pictures (talk.ppt and talk.pptx, two talk.pptx from different folders) never
// replace each other's: the later one, in list order, gets a base name that says where it
// came from. Decided in list order, so the names never depend on which helper was faster. The
// same file listed twice keeps its name: it writes the same pictures again.
class OutputClaims {
  public:
    explicit OutputClaims(BaseNames baseNames = BaseNames::Window) : baseNames_(baseNames) {}

    struct Claim {
        QString base;     // the base name to write under
        QString clashed;  // when renamed: the earlier file that has the file's own base name
    };

    // The base name for the pictures of sourcePath written under prefix: one per slide, or
    // the whole presentation in one picture.
    Claim claim(const QString& prefix, const QString& sourcePath, bool wholePresentation);

    // What the user is told once for a renamed file, naming its pictures in format.
    static QString clashMessage(const QString& sourcePath, const Claim& claim,
                                bool wholePresentation, PictureFormat format = PictureFormat::Jpeg);

  private:
    BaseNames baseNames_;
    QHash<QString, QString> owners_;         // key -> the source path that took it
    QHash<QString, QStringList> byOwnName_;  // a file's own key -> every file that had it
};

}  // namespace dw
