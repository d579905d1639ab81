// The client's reading of IMAGE replies: raw pixels and PNG files, opaque or not.
#include <gtest/gtest.h>

#include <QBuffer>

#include "conversion/presentation/SlideImage.h"
#include "support/FailureOf.h"

namespace dw {
namespace {

// Builds an IMAGE reply whose numbers are width, height and the Bgra format code, and whose data
// holds 4 bytes for each pixel, so 8 bytes for 2 by 1.
office::Message rawReply(int width, int height, std::string bgra) {
    return {"IMAGE",
            {width, height, static_cast<std::int64_t>(office::ImageFormat::Bgra)},
            std::move(bgra)};
}

TEST(SlideImageTest, RawPixelsBecomeAnOpaquePictureOnWhite) {
    // Two pixels: opaque red, then half-transparent black.
    const std::string opaque("\x00\x00\xFF\xFF\x00\xFF\x00\xFF", 8);
    const QImage a = slideImageFromReply(rawReply(2, 1, opaque));
    // RGB32 has no alpha, so every pixel comes out opaque.
    EXPECT_EQ(a.format(), QImage::Format_RGB32);
    EXPECT_EQ(a.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(a.pixel(1, 0), qRgb(0, 255, 0));

    const std::string seeThrough("\x00\x00\xFF\xFF\x00\x00\x00\x80", 8);
    const QImage b = slideImageFromReply(rawReply(2, 1, seeThrough));
    EXPECT_EQ(b.format(), QImage::Format_RGB32);
    EXPECT_EQ(b.pixel(0, 0), qRgb(255, 0, 0));
    // A tolerance of 1 allows for rounding in the blend onto white. Red equal to blue shows the
    // pixel came out grey.
    EXPECT_NEAR(qRed(b.pixel(1, 0)), 127, 1);
    EXPECT_EQ(qRed(b.pixel(1, 0)), qBlue(b.pixel(1, 0)));
}

TEST(SlideImageTest, PngFilesAreReadAndCheckedAgainstTheirSize) {
    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(qRgb(1, 2, 3));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
    // The format code travels as the reply's third number.
    const std::int64_t kPng = static_cast<std::int64_t>(office::ImageFormat::Png);
    const office::Message good{"IMAGE", {3, 2, kPng}, png.toStdString()};
    // A PNG whose size matches the declared 3 by 2 is read back pixel for pixel.
    EXPECT_EQ(slideImageFromReply(good), source);
    // The same PNG declared as 4 by 2 must fail with the sentence the user sees.
    const office::Message wrongSize{"IMAGE", {4, 2, kPng}, png.toStdString()};
    EXPECT_EQ(test::descriptionOf([&] { slideImageFromReply(wrongSize); }),
              QStringLiteral("The slide picture from the presentation application could not be "
                             "read."));
}

}  // namespace
}  // namespace dw
