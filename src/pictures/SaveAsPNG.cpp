#include "pictures/SaveAsPNG.h"

#include <png.h>

#include <memory>

#include "pictures/SavePicture.h"

namespace dw {

namespace {

// Level 1 with the "sub" filter: most of the size of the default level at a fraction of its
// time on slides (measured in the picture benchmark).
constexpr int kCompressionLevel = 1;

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriter() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void noFlush(png_structp) {}

// Encodes into memory; false when libpng gives up (it longjmps here on error, so nothing that
// needs destroying is made after the setjmp: the comment comes NUL-terminated from outside).
bool encode(const QImage& rgb, const QByteArray& comment, QByteArray& out) {
    PngWriter writer;
    if (writer.png == nullptr || writer.info == nullptr) {
        return false;
    }
    if (setjmp(png_jmpbuf(writer.png)) != 0) {
        return false;
    }
    png_set_write_fn(writer.png, &out, appendBytes, noFlush);
    png_set_compression_level(writer.png, kCompressionLevel);
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(rgb.width()),
                 static_cast<png_uint_32>(rgb.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_text text{};
    if (!comment.isEmpty()) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>("Comment");
        text.text = const_cast<png_charp>(comment.constData());
        png_set_text(writer.png, writer.info, &text, 1);
    }
    png_write_info(writer.png, writer.info);
    // Qt's 32-bit pixels are B, G, R, X in memory on a little-endian machine.
    png_set_filler(writer.png, 0, PNG_FILLER_AFTER);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(writer.png);
    } else {
        png_set_swap_alpha(writer.png);
    }
    for (int y = 0; y < rgb.height(); ++y) {
        png_write_row(writer.png, const_cast<png_bytep>(rgb.constScanLine(y)));
    }
    png_write_end(writer.png, nullptr);
    return true;
}

}  // namespace

void savePictureAsPNG(const QImage& picture, const QString& fileName, QByteArrayView comment) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        throw PictureSaveFailure(SaveStatus::InvalidParameter);
    }
    requirePictureSizeAllowed(PictureFormat::Png, picture.width(), picture.height());
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        throw PictureSaveFailure(SaveStatus::OutOfMemory);
    }
    QByteArray png;
    if (!encode(rgb, comment.toByteArray(), png)) {
        throw PictureSaveFailure(SaveStatus::GenericError);
    }
    writePictureFile(fileName, png);
}

}  // namespace dw
