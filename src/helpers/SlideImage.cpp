#include "helpers/SlideImage.h"

#include <cstring>

#include <QPainter>

#include "report/Failure.h"

namespace dw {

namespace {

void releaseBulk(void* owner) {
    delete static_cast<std::shared_ptr<char[]>*>(owner);
}

// Format 3: B, G, R rows padded to 4 bytes are QImage's BGR888 as they are; a picture
// received in place is taken over without a copy.
QImage bgrRowsImage(const office::Message& reply, int width, int height) {
    const auto rowBytes = static_cast<qsizetype>(office::bgrRowBytes(width));
    if (reply.bulk) {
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
    const auto used = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.data() + rowBytes * y, used);
    return image;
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
    QImage image;
    if (format == office::ImageFormat::BgrRows) {
        image = bgrRowsImage(reply, width, height);
        if (image.isNull())
            throw Failure(QStringLiteral("Not enough memory for the slide picture."),
                          FailureKind::TooMuchMemory);
        return image;  // opaque: no alpha to paint onto white
    }
    if (format == office::ImageFormat::Bgra) {
        // B, G, R, A bytes are QImage's ARGB32 words on a little-endian machine.
        image = QImage(width, height, QImage::Format_ARGB32);
        if (image.isNull())
            throw Failure(QStringLiteral("Not enough memory for the slide picture."),
                          FailureKind::TooMuchMemory);
        const auto* source = reinterpret_cast<const uchar*>(bytes.data());
        const auto rowBytes = static_cast<std::size_t>(width) * 4;
        uchar alphas = 0xFF;
        for (int y = 0; y < height; ++y) {
            uchar* row = image.scanLine(y);
            const uchar* from = source + rowBytes * static_cast<std::size_t>(y);
            if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                std::memcpy(row, from, rowBytes);
            } else {
                auto* words = reinterpret_cast<QRgb*>(row);
                for (int x = 0; x < width; ++x)
                    words[x] =
                        qRgba(from[4 * x + 2], from[4 * x + 1], from[4 * x], from[4 * x + 3]);
            }
            for (std::size_t a = 3; a < rowBytes; a += 4)
                alphas &= from[a];
        }
        // Rendered slides are opaque: their words are RGB32's already, with nothing to paint
        // onto white.
        if (alphas == 0xFF) {
            image.reinterpretAsFormat(QImage::Format_RGB32);
            return image;
        }
    } else {
        image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                           static_cast<int>(bytes.size()), "PNG");
        if (image.isNull() || image.width() != width || image.height() != height) {
            throw Failure(
                QStringLiteral("The slide picture from the presentation application "
                               "could not be read."));
        }
    }
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

}  // namespace dw
