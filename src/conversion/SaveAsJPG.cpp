/*
 * Encodes a QImage as JPEG with libjpeg-turbo and writes it atomically, turning every failure into
 * a JpegSaveFailure that carries a JpegStatus number. savePictureAsJPG checks the picture's size
 * first. It then asks pixelsFor for a pixel layout turbojpeg can read in place, and only unlisted
 * formats are converted to RGB32. It compresses into a buffer the library allocates and hands that
 * buffer to writeFileAtomically. The compressor handle and the output buffer are held by
 * unique_ptr wrappers, so each throw after they exist still releases them.
 */
#include "conversion/SaveAsJPG.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>

#include "util/AtomicWrite.h"

namespace dw {

namespace {

// Lets unique_ptr release the compressor handle on every exit, including the throws made by
// fail().
struct TjHandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleCloser>;

// tjCompress2 allocates the output buffer itself, so it has to be released with tjFree rather than
// delete.
struct TjBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferFree>;

// Failures thrown from here carry no system error, and recurs stays false.
[[noreturn]] void fail(JpegStatus status) {
    throw JpegSaveFailure(status);
}

// Slides are flat colour and sharp text: full-resolution chroma keeps coloured text and thin
// coloured rules crisp, at a modest size cost (measured in the JPEG benchmark).
constexpr int kSubsampling = TJSAMP_444;

struct PixelView {
    QImage image;  // keeps converted pixels alive
    int format;
};

// The 32-bit Qt formats store each pixel as a native-endian 0xAARRGGBB word, so on little-endian
// machines the bytes in memory run B, G, R, A. That is why TJPF_BGRX is used, and the alpha byte
// is read as padding. Premultiplied formats pass through as stored.
PixelView pixelsFor(const QImage& picture) {
    switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return {picture, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB};
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            return {picture, TJPF_RGBX};
        case QImage::Format_RGB888:
            return {picture, TJPF_RGB};
        case QImage::Format_Grayscale8:
            return {picture, TJPF_GRAY};
        default: {
            // Any format not listed above is converted. A null result is reported as an allocation
            // failure.
            QImage converted = picture.convertToFormat(QImage::Format_RGB32);
            if (converted.isNull()) {
                fail(JpegStatus::OutOfMemory);
            }
            return {std::move(converted), Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB};
        }
    }
}

// The substring match catches both "Memory" and "memory". Any other error text, or none at all,
// becomes GenericError at the caller.
bool isOutOfMemory(void* handle) {
    const char* message = tjGetErrorStr2(handle);
    return message != nullptr && std::strstr(message, "emory") != nullptr;
}

}  // namespace

// The status is appended as its integer value, so OutOfMemory ends the text with 3. The bracketed
// system text is added only for a nonzero errno.
QString jpegSaveFailureText(JpegStatus status, int systemError) {
    QString text = QStringLiteral("Cannot save the image. GDI+ Error:") +
                   QString::number(static_cast<int>(status));
    if (systemError != 0) {
        char buffer[256];
        text += QStringLiteral(" (%1)").arg(
            QString::fromLocal8Bit(::strerror_r(systemError, buffer, sizeof buffer)));
    }
    return text;
}

JpegSaveFailure::JpegSaveFailure(JpegStatus status, int systemError, bool recurs)
    : Failure(jpegSaveFailureText(status, systemError), kErrInvalidCall),
      status_(status),
      systemError_(systemError),
      recurs_(recurs) {}

void savePictureAsJPG(const QImage& picture, const QString& fileName, quint8 quality) {
    // These checks run before any conversion or encoder setup, so a bad size costs nothing and
    // reports its own status.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        fail(JpegStatus::InvalidParameter);
    }
    if (picture.width() > kMaxJpegSide || picture.height() > kMaxJpegSide) {
        fail(JpegStatus::ValueOverflow);
    }
    const PixelView pixels = pixelsFor(picture);

    const TjHandle handle(tjInitCompress());
    if (!handle) {
        fail(JpegStatus::OutOfMemory);
    }
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    // quint8 spans 0..255, so 0 becomes 1 and 200 becomes 100.
    const int q = qBound(1, static_cast<int>(quality), 100);
    // Grayscale input is encoded as single-channel JPEG, and every other layout uses 4:4:4.
    const int samp = pixels.format == TJPF_GRAY ? TJSAMP_GRAY : kSubsampling;
    // The pitch is bytesPerLine because QImage rows may be padded past width times pixel size.
    const int rc = tjCompress2(handle.get(), pixels.image.constBits(), pixels.image.width(),
                               static_cast<int>(pixels.image.bytesPerLine()), pixels.image.height(),
                               pixels.format, &raw, &size, samp, q, TJFLAG_ACCURATEDCT);
    // The buffer is taken over before rc is checked, so it is freed even when compression fails.
    const TjBuffer jpeg(raw);
    if (rc != 0) {
        fail(isOutOfMemory(handle.get()) ? JpegStatus::OutOfMemory : JpegStatus::GenericError);
    }

    const WriteResult written =
        writeFileAtomically(fileName, reinterpret_cast<const char*>(jpeg.get()), size);
    if (!written) {
        // Only this failure carries the errno and the recurs flag, both taken from the write
        // result.
        throw JpegSaveFailure(JpegStatus::Win32Error, written.error, written.recurs);
    }
}

}  // namespace dw
