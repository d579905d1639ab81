#include <gtest/gtest.h>

#include "office/PictureSize.h"

namespace dw::office {
namespace {

TEST(PictureSizeTest, PixelsAt96DpiRoundLikeTheGraphicExport) {
    const struct {
        std::int64_t hundredthsOfMm;
        std::int64_t pixels;
    } cases[] = {
        {2540, 96},     // an inch
        {25400, 960},   // a 10-inch slide
        {2800, 106},    // 105.83
        {2701, 102},    // 102.08
        {27010, 1021},  // 1020.85: a whole pixel more, not cut off
        {15200, 574},   // 574.49
        {67733, 2560},  // 2559.99: 26.67 inches
        {3810, 144},    // exactly 144
        {13, 0},        // 0.49
        {14, 1},        // 0.53
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixelsAt96Dpi(c.hundredthsOfMm), c.pixels) << c.hundredthsOfMm;
}

TEST(PictureSizeTest, TwipsGiveBackThePixelsOfThePage) {
    // What LibreOffice 7.4 reports: the whole twips below the page's size, plus one. A twip
    // is 1.76 hundredths of a millimetre, so the way back may miss by one; the pixels do not.
    for (std::int64_t mm100 : {2701, 15200, 27010, 67733, 38100, 28000, 15750, 19050}) {
        const std::int64_t twips = mm100 * 1440 / 2540 + 1;
        EXPECT_NEAR(hundredthsOfMmFromTwips(twips), mm100, 1) << mm100;
        EXPECT_EQ(pixelsAt96Dpi(hundredthsOfMmFromTwips(twips)), pixelsAt96Dpi(mm100)) << mm100;
    }
    EXPECT_EQ(hundredthsOfMmFromTwips(8618), 15200);  // 15.2 cm, seen from the fixture
    EXPECT_EQ(hundredthsOfMmFromTwips(21601), 38100);
}

TEST(PictureSizeTest, RequestedSizeFollowsTheSlidesProportions) {
    const SlideExtent page{28000, 15750};  // 16:9 in 1/100 mm
    const SlideExtent standard{1058, 595};
    const struct {
        std::int64_t width, height;
        SlideExtent expected;
    } cases[] = {
        {0, 0, standard},
        {1920, 1080, {1920, 1080}},
        {1920, 0, {1920, 1080}},
        {0, 1080, {1920, 1080}},
        {100, 100, {100, 100}},  // both given: exactly that, proportions
                                 // or not
        {1, 0, {1, 1}},          // never less than a pixel
        {0, 1, {2, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(requestedPictureSize(page, standard, c.width, c.height), c.expected)
            << c.width << " x " << c.height;
    }
}

TEST(PictureSizeTest, SizesBeyondWhatCanBeHandedOverAreRefused) {
    EXPECT_FALSE(pictureSizeProblem(1, {2560, 1440}));
    EXPECT_FALSE(pictureSizeProblem(1, {kMaxImageSide, 2048}));
    EXPECT_FALSE(pictureSizeProblem(1, {8192, 8192}));  // 256 MiB of pixels, the most
    for (const SlideExtent size : {SlideExtent{kMaxImageSide + 1, 10}, SlideExtent{8192, 8193},
                                   SlideExtent{0, 10}, SlideExtent{2147483647, 1}}) {
        const auto problem = pictureSizeProblem(3, size);
        ASSERT_TRUE(problem) << size.width << " x " << size.height;
        EXPECT_EQ(problem->rfind("The picture of slide 3 would be " + std::to_string(size.width) +
                                     " x " + std::to_string(size.height) + " pixels",
                                 0),
                  0u)
            << *problem;
    }
}

}  // namespace
}  // namespace dw::office
