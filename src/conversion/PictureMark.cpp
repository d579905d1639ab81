#include "conversion/PictureMark.h"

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
    return QByteArray(kPrefix) + (stitched ? "stitched " : "slides ") +
           formatNumberRanges(slides).toLatin1() + " of " + QByteArray::number(count);
}

std::optional<PictureMark> PictureMark::parse(QByteArrayView text) {
    const QList<QByteArray> words = text.toByteArray().split(' ');
    if (words.size() != 5 || words[0] + ' ' != kPrefix || words[3] != "of" ||
        (words[1] != "slides" && words[1] != "stitched")) {
        return std::nullopt;
    }
    bool ok = false;
    const int count = words[4].toInt(&ok);
    const auto slides = parseNumberRanges(QString::fromLatin1(words[2]));
    if (!ok || count < 1 || !slides || slides->back() > count) {
        return std::nullopt;
    }
    return PictureMark{*slides, count, words[1] == "stitched"};
}

QByteArray withJpegComment(QByteArrayView jpeg, QByteArrayView comment) {
    const auto length = static_cast<qsizetype>(comment.size() + 2);
    if (jpeg.size() < 2 || length > 0xFFFF) {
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

std::optional<QByteArray> readJpegComment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The comment sits among the header segments; a few kilobytes hold them.
    const QByteArray head = file.read(64 * 1024);
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(head.at(i)); };
    if (head.size() < 4 || byte(0) != kMarker || byte(1) != kStartOfImage) {
        return std::nullopt;
    }
    qsizetype at = 2;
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

}  // namespace dw
