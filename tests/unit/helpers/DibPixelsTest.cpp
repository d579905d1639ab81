/*
 * Builds bitmap bytes by hand and checks the decoder against them. encode writes an optional
 * 14-byte file header, a 40-byte info header, any masks or palette, and then the pixel rows, all
 * little-endian. bgraFromDib must return the pixels top row first as B, G, R, 255, whatever the
 * stored row order and depth. dibLayout must say where the raw rows start and how long each one
 * is. Every refusal must leave the pixels empty and name its reason in the error text, which is
 * empty on success.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "office/DibPixels.h"

namespace dw::office {
namespace {

// Low byte first: 40 becomes 0x28, 0, 0, 0.
void put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(std::string& b, std::uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}

struct Dib {
    std::int32_t width = 2;
    std::int32_t height = 2;  // negative: top-down
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    // When false, the bytes start at the info header, so the rows begin 40 bytes in rather than
    // 54.
    bool fileHeader = true;
    std::uint32_t fileSize = 0xDEADBEEF;  // LibreOffice 7.4 writes a wrong one
    std::string extra;                    // masks or palette
    std::string rows;
};

std::string encode(const Dib& d) {
    std::string b;
    if (d.fileHeader) {
        b += "BM";
        put32(b, d.fileSize);
        put32(b, 0);
        // The offset written here does not match where the rows really start, 54 bytes in, and
        // TellsWhereTheRowsAre still expects 54, so the decoder must find the rows from the
        // headers instead.
        put32(b, 0xFFFF);  // pixel offset, not trusted either
    }
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(d.width));
    put32(b, static_cast<std::uint32_t>(d.height));
    put16(b, 1);
    put16(b, d.bits);
    put32(b, d.compression);
    put32(b, 0);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, d.coloursUsed);
    put32(b, 0);
    // Masks or a palette go straight after the 40-byte header, before the rows.
    return b + d.extra + d.rows;
}

// Each int is cut to its low byte, so 0xFF stays a single byte.
std::string bytes(std::initializer_list<int> values) {
    std::string b;
    for (int v : values)
        b += static_cast<char>(v);
    return b;
}

// B, G, R, 255 a pixel.
std::string bgra(std::initializer_list<std::uint32_t> rgbs) {
    // 0xFF0000, red, becomes 0, 0, 0xFF, 0xFF.
    std::string b;
    for (std::uint32_t rgb : rgbs)
        b += bytes({static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                    static_cast<int>(rgb >> 16), 0xFF});
    return b;
}

TEST(DibPixelsTest, DecodesTheDepthsLibreOfficeWrites) {
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    // Two pixels of 3 bytes are 6, padded to 8. The first row stored is blue, white, which is the
    // bottom row, so the expected output starts with red, green.
    Dib bottomUp24;  // 2 x 2, rows padded to 8 bytes, the bottom row first
    bottomUp24.rows = bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}) +  // blue, white
                      bytes({0, 0, 0xFF, 0, 0xFF, 0, 0, 0});         // red, green

    Dib topDown32;
    topDown32.height = -2;
    topDown32.bits = 32;
    topDown32.fileHeader = false;
    // The fourth byte of each pixel is 0, yet the expected alpha is 255, so the decoder sets alpha
    // itself instead of copying it.
    topDown32.rows = bytes({0, 0, 0xFF, 0x00, 0, 0xFF, 0, 0x00}) +  // red, green (no alpha)
                     bytes({0xFF, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0x00});

    Dib bitFields32 = topDown32;
    // Red, green, blue masks in this order are accepted; RefusesWhatItCannotRead shows the reverse
    // order refused.
    bitFields32.compression = 3;
    put32(bitFields32.extra, 0x00FF0000);
    put32(bitFields32.extra, 0x0000FF00);
    put32(bitFields32.extra, 0x000000FF);

    Dib palette8;  // two colours used; indices 1, 0 / 0, 1
    palette8.bits = 8;
    palette8.coloursUsed = 2;
    // Entries are 4 bytes, B, G, R, 0, so index 0 is red and index 1 is blue. The bottom row 0, 1
    // gives red, blue and the top row 1, 0 gives blue, red, so the output is blue, red, red, blue.
    palette8.extra = bytes({0, 0, 0xFF, 0, 0xFF, 0, 0, 0});  // red, blue
    palette8.rows = bytes({0, 1, 0, 0}) + bytes({1, 0, 0, 0});

    Dib palette1 = palette8;  // 1 bit a pixel: 0b01..., 0b10...
    palette1.bits = 1;
    // The highest bit is the leftmost pixel: 0x40 gives 0 then 1, 0x80 gives 1 then 0, the same
    // indices as palette8. Each row is still padded to 4 bytes.
    palette1.rows = bytes({0x40, 0, 0, 0}) + bytes({0x80, 0, 0, 0});

    const struct {
        const char* name;
        Dib dib;
        std::string expected;
    } cases[] = {
        {"24 bits, bottom-up", bottomUp24, bgra({red, green, blue, white})},
        {"32 bits, top-down", topDown32, bgra({red, green, blue, white})},
        {"32 bits with masks", bitFields32, bgra({red, green, blue, white})},
        {"8 bits with a palette", palette8, bgra({blue, red, red, blue})},
        {"1 bit with a palette", palette1, bgra({blue, red, red, blue})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DibPixels pixels = bgraFromDib(encode(c.dib));
        // Success is told by an empty error, not by a flag.
        ASSERT_EQ(pixels.error, "");
        EXPECT_EQ(pixels.width, 2);
        EXPECT_EQ(pixels.height, 2);
        EXPECT_EQ(pixels.bgra, c.expected);
    }
}

// Where the rows are, for sending 24-bit rows as they are: bottom-up unless the height is
// negative, each padded to 4 bytes, after the headers (and a palette).
TEST(DibPixelsTest, TellsWhereTheRowsAre) {
    Dib bottomUp;
    // Three pixels at 24 bits are 9 bytes, padded to a stride of 12; two rows need 24 bytes.
    bottomUp.width = 3;
    bottomUp.height = 2;
    bottomUp.rows = std::string(24, 'x');
    const DibLayout a = dibLayout(encode(bottomUp));
    EXPECT_EQ(a.width, 3);
    EXPECT_EQ(a.height, 2);
    EXPECT_EQ(a.bits, 24);
    EXPECT_FALSE(a.topDown);
    EXPECT_EQ(a.stride, 12u);
    // The 14-byte file header plus the 40-byte info header.
    EXPECT_EQ(a.rowsAt, 14u + 40u);

    Dib topDown = bottomUp;
    topDown.height = -2;
    topDown.fileHeader = false;
    const DibLayout b = dibLayout(encode(topDown));
    EXPECT_TRUE(b.topDown);
    // The height is reported positive even when stored negative; the direction is carried by
    // topDown alone.
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.rowsAt, 40u);

    Dib cut = bottomUp;
    // One byte short of 2 × 12. The layout then reports width 0 as well as the error, so a caller
    // that only checks the width still stops.
    cut.rows.resize(23);
    EXPECT_EQ(dibLayout(encode(cut)).width, 0);
    EXPECT_EQ(dibLayout(encode(cut)).error, "bitmap rows cut short");
}

TEST(DibPixelsTest, RefusesWhatItCannotRead) {
    Dib good;
    // Two rows of stride 8 are exactly 16 bytes, so each variant below differs from a valid bitmap
    // in one field only.
    good.rows = std::string(16, '\0');
    Dib shortRows = good;
    shortRows.rows.pop_back();
    Dib compressed = good;
    compressed.compression = 1;
    Dib sixteenBits = good;
    sixteenBits.bits = 16;
    Dib noWidth = good;
    noWidth.width = 0;
    Dib huge = good;
    huge.width = 40000;
    Dib oddMasks = good;
    oddMasks.bits = 32;
    oddMasks.compression = 3;
    // Red is put in the low byte, the reverse of bitFields32.
    put32(oddMasks.extra, 0xFF);
    put32(oddMasks.extra, 0xFF00);
    put32(oddMasks.extra, 0xFF0000);
    oddMasks.rows = std::string(16, '\0');

    const struct {
        const char* name;
        std::string dib;
        const char* error;
    } cases[] = {
        {"rows cut short", encode(shortRows), "rows cut short"},
        {"compressed", encode(compressed), "compressed"},
        {"16 bits", encode(sixteenBits), "bits a pixel"},
        {"no width", encode(noWidth), "size out of range"},
        {"too wide", encode(huge), "size out of range"},
        {"other masks", encode(oddMasks), "masks"},
        {"header cut short", encode(good).substr(0, 30), "header cut short"},
        {"nothing", "", "header cut short"},
    };
    for (const auto& c : cases) {
        const DibPixels pixels = bgraFromDib(c.dib);
        // The error is matched as a substring, so wording around the reason may change.
        EXPECT_TRUE(pixels.bgra.empty()) << c.name;
        EXPECT_NE(pixels.error.find(c.error), std::string::npos) << c.name << ": " << pixels.error;
    }
    // The unchanged base decodes, so each refusal above comes from its one change.
    EXPECT_EQ(bgraFromDib(encode(good)).error, "");
}

}  // namespace
}  // namespace dw::office
