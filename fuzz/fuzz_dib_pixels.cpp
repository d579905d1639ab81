// The fast render path's bitmap reader on whatever bytes LibreOffice might hand it: it never
// reads outside the buffer (the sanitizers watch), and what it accepts is exactly
// width x height pixels of B, G, R, 255 within the protocol's limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "office/DibPixels.h"
#include "protocol/OfficeProtocol.h"

using namespace dw::office;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DibPixels pixels =
        bgraFromDib(std::string_view(reinterpret_cast<const char*>(data), size));
    if (pixels.bgra.empty()) {
        DW_FUZZ_CHECK(!pixels.error.empty());
        return 0;
    }
    DW_FUZZ_CHECK(pixels.error.empty());
    DW_FUZZ_CHECK(pixels.width >= 1 && pixels.height >= 1 && pixels.width <= kMaxImageSide &&
                  pixels.height <= kMaxImageSide);
    DW_FUZZ_CHECK(pixels.bgra.size() == static_cast<std::size_t>(pixels.width * pixels.height * 4));
    for (std::size_t i = 3; i < pixels.bgra.size(); i += 4)
        DW_FUZZ_CHECK(static_cast<unsigned char>(pixels.bgra[i]) == 0xFF);
    return 0;
}
