#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "pictures/DeckIdentity.h"

namespace dw {

// What a picture tells of the conversion that wrote it, kept in the JPEG file as a comment:
// which slides of how many the conversion of that presentation writes, one picture each or
// stitched into one. A later run reads it to tell a finished conversion from an interrupted
// one without opening the presentation.
struct PictureMark {
    std::vector<int> slides;  // sorted; the slides whose pictures the conversion writes
    int count = 0;            // the presentation's slides
    bool stitched = false;    // all of them in one picture
    DeckIdentity deck;        // the file they were made from, when known

    // "Dapplewick slides 1-5,7 of 12", "Dapplewick stitched 1-12 of 12", each followed by
    // " deck <bytes> <digest>" when the deck is known.
    QByteArray text() const;
    static std::optional<PictureMark> parse(QByteArrayView text);

    bool operator==(const PictureMark&) const = default;
};

// The JPEG with a comment segment right after its start-of-image marker.
QByteArray withJpegComment(QByteArrayView jpeg, QByteArrayView comment);

// The comment of the picture file at path (a JPEG's first comment segment, a PNG's "Comment"
// text), read from its header only; nothing when the file cannot be read, is neither or has no
// comment before its image data.
std::optional<QByteArray> readPictureComment(const QString& path);

}  // namespace dw
