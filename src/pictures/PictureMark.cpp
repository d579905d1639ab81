/*
 * Writes and reads the mark a conversion leaves in its pictures. text and parse turn a PictureMark
 * into space-separated words and back. withJpegComment puts those words into a JPEG comment
 * segment. readPictureComment reads them back from a JPEG comment segment or a PNG tEXt chunk by
 * walking the file's header.
 */
#include "pictures/PictureMark.h"

#include <QFile>
#include <QList>

#include "util/NumberRanges.h"

namespace dw {

namespace {

constexpr char kPrefix[] = "Dapplewick ";
constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kComment = 0xFE;
constexpr unsigned char kStartOfScan = 0xDA;

}  // namespace

QByteArray PictureMark::text() const {
    QByteArray text = QByteArray(kPrefix) + (stitched ? "stitched " : "slides ") +
                      formatNumberRanges(slides).toLatin1() + " of " + QByteArray::number(count);
    if (deck.known()) {
        text += " deck " + QByteArray::number(deck.bytes) + ' ' + deck.digest;
    }
    return text;
}

std::optional<PictureMark> PictureMark::parse(QByteArrayView text) {
    // split drops the spaces, so the prefix, which ends in one, is compared with a space added
    // back. A mark has five words without a deck and eight with one.
    const QList<QByteArray> words = text.toByteArray().split(' ');
    if ((words.size() != 5 && words.size() != 8) || words[0] + ' ' != kPrefix || words[3] != "of" ||
        (words[1] != "slides" && words[1] != "stitched")) {
        return std::nullopt;
    }
    DeckIdentity deck;
    if (words.size() == 8) {
        bool bytesOk = false;
        deck.bytes = words[6].toLongLong(&bytesOk);
        deck.digest = words[7];
        // The digest is taken as written and is not checked to be hexadecimal.
        if (words[5] != "deck" || !bytesOk || deck.bytes < 0 || deck.digest.isEmpty()) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int count = words[4].toInt(&ok);
    const auto slides = parseNumberRanges(QString::fromLatin1(words[2]));
    // A mark naming a slide past the count is refused, e.g. "slides 1-13 of 12".
    if (!ok || count < 1 || !slides || slides->back() > count) {
        return std::nullopt;
    }
    return PictureMark{*slides, count, words[1] == "stitched", deck};
}

QByteArray withJpegComment(QByteArrayView jpeg, QByteArrayView comment) {
    // The segment length counts its own two bytes: a 40-byte comment gives 42, written 0x00 0x2A,
    // high byte first.
    const auto length = static_cast<qsizetype>(comment.size() + 2);
    const bool startsAsJpeg = jpeg.size() >= 2 && static_cast<unsigned char>(jpeg[0]) == kMarker &&
                              static_cast<unsigned char>(jpeg[1]) == kStartOfImage;
    // Bytes that are not a JPEG, or a comment too long for a 16-bit length, come back unchanged.
    if (!startsAsJpeg || length > 0xFFFF) {
        return jpeg.toByteArray();
    }
    QByteArray out;
    out.reserve(jpeg.size() + length + 2);
    out.append(jpeg.first(2));
    out.append(static_cast<char>(kMarker));
    out.append(static_cast<char>(kComment));
    out.append(static_cast<char>(length >> 8));
    out.append(static_cast<char>(length & 0xFF));
    out.append(comment);
    out.append(jpeg.sliced(2));
    return out;
}

namespace {

std::optional<QByteArray> jpegComment(const QByteArray& head) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(head.at(i)); };
    qsizetype at = 2;
    // Each segment is a marker byte, a type and a big-endian length that covers the two length
    // bytes, so the next segment starts 2 + length further on. The walk stops at start-of-scan or
    // at a segment that does not fit in head.
    while (at + 4 <= head.size() && byte(at) == kMarker) {
        const unsigned char type = byte(at + 1);
        const qsizetype length = (qsizetype{byte(at + 2)} << 8) | byte(at + 3);
        if (type == kStartOfScan || length < 2 || at + 2 + length > head.size()) {
            break;
        }
        if (type == kComment) {
            return head.mid(at + 4, length - 2);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<QByteArray> pngComment(const QByteArray& head) {
    const auto number = [&](qsizetype i) {
        quint32 value = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            value = (value << 8) | static_cast<unsigned char>(head.at(i + k));
        }
        return value;
    };
    static const QByteArray kKeyword("Comment", 8);  // with its NUL
    // PNG chunks follow the 8-byte signature: a 4-byte big-endian length, a 4-byte type, the data
    // and a 4-byte CRC, so each takes 12 + length bytes.
    qsizetype at = 8;
    while (at + 8 <= head.size()) {
        const qint64 length = number(at);
        const QByteArray type = head.mid(at + 4, 4);
        if (type == "IDAT" || at + 12 + length > head.size()) {
            break;
        }
        if (type == "tEXt" && head.mid(at + 8, kKeyword.size()) == kKeyword) {
            // The text is the chunk's data after the keyword and its NUL.
            return head.mid(at + 8 + kKeyword.size(), length - kKeyword.size());
        }
        at += 12 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> readPictureComment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The comment sits among the header segments; a few kilobytes hold them.
    const QByteArray head = file.read(64 * 1024);
    if (head.startsWith(QByteArray("\xFF\xD8", 2))) {
        return jpegComment(head);
    }
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8))) {
        return pngComment(head);
    }
    return std::nullopt;
}

}  // namespace dw
