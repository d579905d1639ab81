#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QtGlobal>

#include "job/OutputNames.h"
#include "pictures/DeckIdentity.h"
#include "pictures/SavePicture.h"

namespace dw {

class FailureSink;
class RenderedDeck;

// What the conversion of one presentation works with: where its failures go, the
// presentation as the helpers render it, and how its pictures are written.
struct ConversionContext {
    ConversionContext(FailureSink& failuresTo, RenderedDeck& deckOf)
        : failures(failuresTo), deck(deckOf) {}

    FailureSink& failures;
    RenderedDeck& deck;
    // The quality, read at the moment each picture is written.
    std::function<quint8()> quality;
    PictureFormat format = PictureFormat::Jpeg;
    // The file the helpers read, as every picture's mark names it.
    DeckIdentity deckIdentity;
    // The base name the pictures are written under when it is not the file's own (a file
    // whose own name an earlier file of the run has taken), and the one they are shown under
    // where that differs (a file kept under a name of the program's own).
    std::optional<QString> outputBase;
    std::optional<QString> shownBase;
    // Told of every picture written.
    std::function<void(const PictureName&)> written;
    // Told each time a slide's turn has come (how far the file has got): true when its
    // picture was rendered.
    std::function<void(bool rendered)> slideTaken;
    // True once the run was stopped: nothing more is done for the file.
    std::function<bool()> stopped;

    bool isStopped() const { return stopped && stopped(); }
    void wrote(const PictureName& picture) const {
        if (written) {
            written(picture);
        }
    }
};

}  // namespace dw
