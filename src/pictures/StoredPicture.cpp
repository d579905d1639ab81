/*
 * Keeps a picture as its RGB32 pixel rows, packed back to back and compressed at level 1 by
 * qCompress, and rebuilds the QImage on unpack. size_ alone decides isNull, so a placeholder
 * carries a size with no pixels.
 */
#include "pictures/StoredPicture.h"

#include <cstring>

namespace dw {

StoredPicture::StoredPicture(const QImage& picture) {
    if (picture.isNull()) {
        return;
    }
    const QImage rgb = picture.format() == QImage::Format_RGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    // Four bytes a pixel, computed in qsizetype: a 1920 × 1080 slide is 7680 bytes a row and
    // 8,294,400 before packing.
    const qsizetype row = qsizetype{rgb.width()} * 4;
    QByteArray raw(row * rgb.height(), Qt::Uninitialized);
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(raw.data() + row * y, rgb.constScanLine(y), static_cast<size_t>(row));
    }
    packed_ = qCompress(raw, 1);
    size_ = rgb.size();
}

StoredPicture StoredPicture::placeholder(QSize size) {
    StoredPicture picture;
    picture.size_ = size;
    return picture;
}

QImage StoredPicture::unpack() const {
    if (isNull()) {
        return {};
    }
    const QByteArray raw = qUncompress(packed_);
    const qsizetype row = qsizetype{size_.width()} * 4;
    // When the unpacked length does not match size_, a null image comes back instead of a copy
    // that would run past either buffer.
    if (raw.size() != row * size_.height()) {
        return {};
    }
    QImage picture(size_, QImage::Format_RGB32);
    if (picture.isNull()) {
        return {};
    }
    for (int y = 0; y < size_.height(); ++y) {
        std::memcpy(picture.scanLine(y), raw.constData() + row * y, static_cast<size_t>(row));
    }
    return picture;
}

// Clearing size_ makes isNull true again.
void StoredPicture::release() {
    packed_ = QByteArray();
    size_ = QSize();
}

}  // namespace dw
