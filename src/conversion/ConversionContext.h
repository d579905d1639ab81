#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QtGlobal>

#include "conversion/SavePicture.h"

namespace dw {

class Dialogs;
class PresentationAppFactory;

// What the conversion procedures work with: where failures are reported, where the
// presentation application comes from, the quality (read at the moment each JPG is written),
// and the picture holder that keeps the last slide picture.
struct ConversionContext {
    ConversionContext(Dialogs& reportsTo, PresentationAppFactory& appsFrom,
                      std::function<quint8()> qualityNow)
        : dialogs(reportsTo), apps(appsFrom), quality(std::move(qualityNow)) {}

    Dialogs& dialogs;
    PresentationAppFactory& apps;
    std::function<quint8()> quality;
    QImage creator;
    // The base name the pictures are written under when it is not the file's own (a file
    // whose own name an earlier file of the run has taken).
    std::optional<QString> outputBase;
    // The kind of picture files written.
    PictureFormat format = PictureFormat::Jpeg;
    // Told the name of every picture written (a command line's report lists them).
    std::function<void(const QString&)> written;
};

}  // namespace dw
