/*
 * Reads a bitmap's headers into a layout that places its palette and rows within the given bytes,
 * refusing sizes, depths and compressions it does not handle. bgraFromDib then walks that layout
 * row by row into packed top-down B, G, R, A with alpha set to 255. dibLayout checks every offset
 * before bgraFromDib reads, so the converter does no bounds checks of its own.
 */
#include "office/DibPixels.h"

#include <cstring>

#include "office/LittleEndian.h"
#include "protocol/OfficeProtocol.h"

namespace dw::office {
namespace {

DibLayout failed(const char* why) {
    DibLayout result;
    result.error = why;
    return result;
}

constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

}  // namespace

DibLayout dibLayout(std::string_view dib) {
    // With the 14-byte file header present, every info-header offset shifts by 14.
    const std::size_t info = dib.size() >= 2 && dib.substr(0, 2) == "BM" ? 14 : 0;
    if (dib.size() < info + 40)
        return failed("bitmap header cut short");
    const std::uint32_t headerSize = littleEndian32(dib, info);
    // The header must hold at least the 40 bytes of fields read below and fit in what was given.
    if (headerSize < 40 || headerSize > dib.size() - info)
        return failed("bad bitmap header size");
    const auto width = static_cast<std::int32_t>(littleEndian32(dib, info + 4));
    const auto signedHeight = static_cast<std::int32_t>(littleEndian32(dib, info + 8));
    const std::uint16_t bits = littleEndian16(dib, info + 14);
    const std::uint32_t compression = littleEndian32(dib, info + 16);
    const std::uint32_t coloursUsed = littleEndian32(dib, info + 32);
    const bool topDown = signedHeight < 0;
    // Negated in 64 bits, so even the most negative height does not overflow before the range
    // check.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(signedHeight) : signedHeight;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        return failed("bitmap size out of range");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return failed("unsupported bits a pixel");

    std::size_t at = info + headerSize;
    if (compression == kBitFields && bits == 32) {
        // The masks follow a 40-byte header and sit inside a larger one.
        if (headerSize == 40)
            at += 12;
        if (dib.size() < info + 52)
            return failed("bitmap masks cut short");
        if (littleEndian32(dib, info + 40) != 0x00FF0000 ||
            littleEndian32(dib, info + 44) != 0x0000FF00 ||
            littleEndian32(dib, info + 48) != 0x000000FF) {
            return failed("unsupported colour masks");
        }
    } else if (compression != kUncompressed) {
        return failed("compressed bitmap");
    }

    std::size_t paletteEntries = 0;
    if (bits <= 8) {
        const std::size_t most = std::size_t{1} << bits;
        // A count of 0, or more than the depth allows, means the full table: 8 bits gives 256
        // entries of 4 bytes.
        paletteEntries = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
    }
    const std::size_t palette = at;
    at += paletteEntries * 4;
    // Bits are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // Dividing the space left by the stride, instead of multiplying height by stride, keeps the
    // check from overflowing.
    if (at > dib.size() || (dib.size() - at) / stride < static_cast<std::size_t>(height))
        return failed("bitmap rows cut short");

    DibLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    layout.topDown = topDown;
    layout.rowsAt = at;
    layout.stride = stride;
    layout.paletteAt = palette;
    layout.paletteEntries = paletteEntries;
    return layout;
}

DibPixels bgraFromDib(std::string_view dib) {
    const DibLayout layout = dibLayout(dib);
    DibPixels result;
    // A zero width is how dibLayout reports failure.
    if (layout.width == 0) {
        result.error = layout.error;
        return result;
    }
    const auto width = static_cast<std::int32_t>(layout.width);
    const std::int64_t height = layout.height;
    const int bits = layout.bits;
    const bool topDown = layout.topDown;
    const std::size_t stride = layout.stride;
    const std::size_t paletteEntries = layout.paletteEntries;
    const std::size_t at = layout.rowsAt;
    const std::size_t palette = layout.paletteAt;
    result.width = width;
    result.height = height;
    result.bgra.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    auto* out = reinterpret_cast<unsigned char*>(result.bgra.data());
    const auto* rows = reinterpret_cast<const unsigned char*>(dib.data() + at);
    const auto* colours = reinterpret_cast<const unsigned char*>(dib.data() + palette);
    for (std::int64_t y = 0; y < height; ++y) {
        const unsigned char* row =
            rows + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        unsigned char* o = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        switch (bits) {
            case 32:
                for (std::int32_t x = 0; x < width; ++x, o += 4, row += 4) {
                    // The fourth source byte is dropped and alpha is always opaque.
                    std::memcpy(o, row, 3);
                    o[3] = 0xFF;
                }
                break;
            case 24:
                for (std::int32_t x = 0; x < width; ++x, o += 4, row += 3) {
                    std::memcpy(o, row, 3);
                    o[3] = 0xFF;
                }
                break;
            default:
                for (std::int32_t x = 0; x < width; ++x, o += 4) {
                    const std::size_t bit = static_cast<std::size_t>(x) * bits;
                    // Pixels are packed from the high bits of each byte: at 1 bit, x = 2 gives bit
                    // 2 and shift 8 - 1 - 2 = 5; at 4 bits, x = 3 gives bit 12, byte 1, shift 0.
                    const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
                    const std::size_t index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
                    // An index past a short palette draws black rather than reading beyond the
                    // table.
                    if (index < paletteEntries) {
                        std::memcpy(o, colours + index * 4, 3);
                    } else {
                        std::memset(o, 0, 3);
                    }
                    o[3] = 0xFF;
                }
                break;
        }
    }
    return result;
}

}  // namespace dw::office
