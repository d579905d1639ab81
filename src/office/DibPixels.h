#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dw::office {

// Pixels from a device-independent bitmap as LibreOffice's XBitmap::getDIB() hands them out:
// an optional 14-byte file header ("BM"), an info header of 40 bytes or more, a colour table
// for 1, 4 and 8 bits a pixel, then uncompressed rows (bottom-up unless the height is
// negative). The file header's sizes are not trusted (LibreOffice 7.4 writes a wrong total):
// width, height and depth come from the info header, and the rows must fit the bytes given.
// Where a bitmap's rows are, as read from its headers and checked against the bytes given.
struct DibLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;               // 1, 4, 8, 24 or 32 a pixel
    bool topDown = false;       // rows bottom-up unless the height is negative
    std::size_t rowsAt = 0;     // offset of the first row stored
    std::size_t stride = 0;     // bytes a row, padded to a multiple of 4
    std::size_t paletteAt = 0;  // for 1, 4 and 8 bits a pixel
    std::size_t paletteEntries = 0;
    std::string error;  // why not, when width is 0
};
DibLayout dibLayout(std::string_view dib);

struct DibPixels {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string bgra;   // top-down B, G, R, A (255) a pixel, no padding
    std::string error;  // why not, when bgra is empty
};
DibPixels bgraFromDib(std::string_view dib);

}  // namespace dw::office
