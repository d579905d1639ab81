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
struct DibPixels {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string bgra;   // top-down B, G, R, A (255) a pixel, no padding
    std::string error;  // why not, when bgra is empty
};
DibPixels bgraFromDib(std::string_view dib);

}  // namespace dw::office
