/*
 * Encodes a QImage to JPEG in memory with libjpeg-turbo and hands the bytes to writePictureFile.
 * savePictureAsJPG first rejects null or oversized pictures. pixelsFor then picks a turbojpeg
 * pixel layout that matches the picture's memory, converting only the formats turbojpeg cannot
 * read directly. The result is compressed, given a comment segment when one is asked for, and
 * written. Every failure throws PictureSaveFailure through fail, while the unique_ptr deleters
 * release the handle and the output buffer.
 */
#include "pictures/SaveAsJPG.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>

#include "pictures/PictureMark.h"
#include "pictures/SavePicture.h"

namespace dw {

namespace {

// unique_ptr never calls its deleter on null, so tjDestroy runs only for a handle that
// tjInitCompress actually made.
struct TjHandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleCloser>;

struct TjBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferFree>;

[[noreturn]] void fail(SaveStatus status) {
    throw PictureSaveFailure(status);
}

// Slides are flat colour and sharp text: full-resolution chroma keeps coloured text and thin
// coloured rules crisp, at a modest size cost (measured in the JPEG benchmark).
constexpr int kSubsampling = TJSAMP_444;

// image holds either the caller's picture or a converted copy, so the pointer passed to
// tjCompress2 stays valid as long as the view does.
struct PixelView {
    QImage image;  // keeps converted pixels alive
    int format;
};

PixelView pixelsFor(const QImage& picture) {
    switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // Qt keeps these formats as native 32-bit 0xAARRGGBB words, so the bytes read B, G, R,
            // A on little-endian and A, R, G, B on big-endian; the X layouts ignore the alpha
            // byte.
            return {picture, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB};
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            return {picture, TJPF_RGBX};
        case QImage::Format_RGB888:
            return {picture, TJPF_RGB};
        case QImage::Format_BGR888:
            return {picture, TJPF_BGR};
        case QImage::Format_Grayscale8:
            return {picture, TJPF_GRAY};
        default: {
            QImage converted = picture.convertToFormat(QImage::Format_RGB32);
            if (converted.isNull()) {
                fail(SaveStatus::OutOfMemory);
            }
            return {std::move(converted), Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB};
        }
    }
}

// Memory exhaustion is told from other encoder errors only by the text of turbojpeg's last
// message; "emory" matches both "Memory" and "memory".
bool isOutOfMemory(void* handle) {
    const char* message = tjGetErrorStr2(handle);
    return message != nullptr && std::strstr(message, "emory") != nullptr;
}

}  // namespace

void savePictureAsJPG(const QImage& picture, const QString& fileName, quint8 quality,
                      QByteArrayView comment) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        fail(SaveStatus::InvalidParameter);
    }
    requirePictureSizeAllowed(PictureFormat::Jpeg, picture.width(), picture.height());
    const PixelView pixels = pixelsFor(picture);

    const TjHandle handle(tjInitCompress());
    if (!handle) {
        fail(SaveStatus::OutOfMemory);
    }
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    // Maps quality 0 to 1 and 101..255 to 100, the range tjCompress2 accepts.
    const int q = qBound(1, static_cast<int>(quality), 100);
    const int samp = pixels.format == TJPF_GRAY ? TJSAMP_GRAY : kSubsampling;
    const int rc = tjCompress2(handle.get(), pixels.image.constBits(), pixels.image.width(),
                               static_cast<int>(pixels.image.bytesPerLine()), pixels.image.height(),
                               pixels.format, &raw, &size, samp, q, TJFLAG_ACCURATEDCT);
    // Ownership is taken before rc is checked, so any buffer turbojpeg allocated is freed even
    // when compression failed.
    const TjBuffer jpeg(raw);
    if (rc != 0) {
        fail(isOutOfMemory(handle.get()) ? SaveStatus::OutOfMemory : SaveStatus::GenericError);
    }

    const QByteArrayView encoded(jpeg.get(), static_cast<qsizetype>(size));
    const QByteArray marked = comment.isEmpty() ? QByteArray() : withJpegComment(encoded, comment);
    // bytes views either turbojpeg's buffer or marked; both stay alive until writePictureFile
    // returns.
    const QByteArrayView bytes = comment.isEmpty() ? encoded : QByteArrayView(marked);
    writePictureFile(fileName, bytes);
}

}  // namespace dw
