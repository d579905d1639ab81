/*
 * Turns an IMAGE reply from the presentation application into an opaque QImage. The reply's three
 * numbers give width, height and a pixel format. BGR rows become BGR888, borrowing the reply's
 * received buffer when there is one. BGRA bytes become ARGB32, which is relabelled RGB32 when
 * every alpha is 0xFF and otherwise painted onto white. Any other format is decoded as PNG and
 * must match the announced size. A picture that cannot be allocated throws a Failure of kind
 * TooMuchMemory.
 */
#include "helpers/SlideImage.h"

#include <cstring>

#include <QPainter>

#include "report/Failure.h"

namespace dw {

namespace {

// The cleanup QImage calls once it no longer uses the borrowed buffer: deleting the extra
// shared_ptr lets the reply's bytes live exactly as long as the image needs them.
void releaseBulk(void* owner) {
    delete static_cast<std::shared_ptr<char[]>*>(owner);
}

// Format 3: B, G, R rows padded to 4 bytes are QImage's BGR888 as they are; a picture
// received in place is taken over without a copy.
QImage bgrRowsImage(const office::Message& reply, int width, int height) {
    const auto rowBytes = static_cast<qsizetype>(office::bgrRowBytes(width));
    if (reply.bulk) {
        // A heap copy of the shared_ptr keeps the buffer alive after reply is gone; QImage hands
        // the copy back to releaseBulk as its cleanup argument.
        auto* owner = new std::shared_ptr<char[]>(reply.bulk);
        QImage image(reinterpret_cast<uchar*>(reply.bulk.get()), width, height, rowBytes,
                     QImage::Format_BGR888, releaseBulk, owner);
        if (image.isNull())
            releaseBulk(owner);
        return image;
    }
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull())
        return image;
    const std::string_view bytes = reply.bytes();
    // Only width * 3 bytes of each padded row are pixels: width 5 has 15 pixel bytes in a 16-byte
    // row, read from rows rowBytes apart.
    const auto used = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.data() + rowBytes * y, used);
    return image;
}

// B, G, R, A bytes are QImage's ARGB32 words on a little-endian machine. Whether every
// pixel is opaque goes to opaque.
QImage bgraImage(std::string_view bytes, int width, int height, bool& opaque) {
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const auto* source = reinterpret_cast<const uchar*>(bytes.data());
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    // ANDing every alpha byte leaves 0xFF only when all of them are 0xFF; a single pixel at 0xFE
    // makes the whole picture count as transparent.
    uchar alphas = 0xFF;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        const uchar* from = source + rowBytes * static_cast<std::size_t>(y);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(row, from, rowBytes);
        } else {
            auto* words = reinterpret_cast<QRgb*>(row);
            for (int x = 0; x < width; ++x)
                words[x] = qRgba(from[4 * x + 2], from[4 * x + 1], from[4 * x], from[4 * x + 3]);
        }
        for (std::size_t a = 3; a < rowBytes; a += 4)
            alphas &= from[a];
    }
    opaque = alphas == 0xFF;
    return image;
}

// A picture with transparency painted onto white, as the slide would show.
QImage onWhite(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

[[noreturn]] void noMemoryForPicture() {
    throw Failure(QStringLiteral("Not enough memory for the slide picture."),
                  FailureKind::TooMuchMemory);
}

}  // namespace

QImage slideImageFromReply(const office::Message& reply) {
    if (reply.verb != "IMAGE" || reply.numbers.size() != 3) {
        throw Failure(QStringLiteral("The presentation application sent no picture."));
    }
    const int width = static_cast<int>(reply.numbers[0]);
    const int height = static_cast<int>(reply.numbers[1]);
    const auto format = static_cast<office::ImageFormat>(reply.numbers[2]);
    const std::string_view bytes = reply.bytes();
    if (format == office::ImageFormat::BgrRows) {
        QImage image = bgrRowsImage(reply, width, height);
        if (image.isNull())
            noMemoryForPicture();
        return image;  // opaque: no alpha to paint onto white
    }
    if (format == office::ImageFormat::Bgra) {
        bool opaque = false;
        QImage image = bgraImage(bytes, width, height, opaque);
        if (image.isNull())
            noMemoryForPicture();
        // Rendered slides are opaque: their words are RGB32's already.
        if (opaque) {
            image.reinterpretAsFormat(QImage::Format_RGB32);
            return image;
        }
        return onWhite(image);
    }
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                       "PNG");
    // A PNG whose size differs from the announced width and height is refused in the same way as
    // one that does not decode.
    if (image.isNull() || image.width() != width || image.height() != height) {
        throw Failure(
            QStringLiteral("The slide picture from the presentation application "
                           "could not be read."));
    }
    return onWhite(image);
}

}  // namespace dw
