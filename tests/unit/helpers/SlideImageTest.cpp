// The client's reading of IMAGE replies: raw pixels and PNG files, opaque or not.
#include <gtest/gtest.h>

#include <QBuffer>

#include "helpers/SlideImage.h"
#include "support/FailureOf.h"

namespace dw {
namespace {

// The message's numbers are width, height and the Bgra format code, and the payload holds the
// pixels at four bytes each in B, G, R, A order.
office::Message rawReply(int width, int height, std::string bgra) {
    return {"IMAGE",
            {width, height, static_cast<std::int64_t>(office::ImageFormat::Bgra)},
            std::move(bgra)};
}

TEST(SlideImageTest, RawPixelsBecomeAnOpaquePictureOnWhite) {
    // Two pixels: opaque red, then half-transparent black.
    const std::string opaque("\x00\x00\xFF\xFF\x00\xFF\x00\xFF", 8);
    const QImage a = slideImageFromReply(rawReply(2, 1, opaque));
    EXPECT_EQ(a.format(), QImage::Format_RGB32);
    EXPECT_EQ(a.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(a.pixel(1, 0), qRgb(0, 255, 0));

    // The second pixel is black at alpha 0x80, about half. Laid over white it gives 255 × (1 −
    // 128/255) = 127 in each channel, so red, green and blue stay equal.
    const std::string seeThrough("\x00\x00\xFF\xFF\x00\x00\x00\x80", 8);
    const QImage b = slideImageFromReply(rawReply(2, 1, seeThrough));
    EXPECT_EQ(b.format(), QImage::Format_RGB32);
    EXPECT_EQ(b.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_NEAR(qRed(b.pixel(1, 0)), 127, 1);
    EXPECT_EQ(qRed(b.pixel(1, 0)), qBlue(b.pixel(1, 0)));
}

TEST(SlideImageTest, BgrRowsAreTakenAsTheyAreWhetherReceivedInPlaceOrNot) {
    // 2 x 2: red, green / blue, white; rows padded to 8 bytes.
    const std::string rows("\x00\x00\xFF\x00\xFF\x00--\xFF\x00\x00\xFF\xFF\xFF--", 16);
    const std::int64_t kRows = static_cast<std::int64_t>(office::ImageFormat::BgrRows);
    office::Message buffered{"IMAGE", {2, 2, kRows}, rows};
    // This reply has an empty payload; its pixels sit in the shared bulk array instead, as when a
    // reply is received straight into place.
    office::Message inPlace{"IMAGE", {2, 2, kRows}, {}};
    inPlace.bulk = std::shared_ptr<char[]>(new char[rows.size()]);
    inPlace.bulkSize = rows.size();
    std::copy(rows.begin(), rows.end(), inPlace.bulk.get());
    for (const office::Message* reply : {&buffered, &inPlace}) {
        const QImage image = slideImageFromReply(*reply);
        EXPECT_EQ(image.format(), QImage::Format_BGR888);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    }
    // The picture keeps the received memory alive after the reply has gone.
    QImage kept = slideImageFromReply(inPlace);
    const char* memory = inPlace.bulk.get();
    inPlace = {};
    // The picture's bits are the bulk memory itself, not a copy, so the shared array outlives the
    // cleared reply and the pixel read after it is still white.
    EXPECT_EQ(reinterpret_cast<const char*>(kept.constBits()), memory);
    EXPECT_EQ(kept.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(SlideImageTest, PngFilesAreReadAndCheckedAgainstTheirSize) {
    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(qRgb(1, 2, 3));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
    const std::int64_t kPng = static_cast<std::int64_t>(office::ImageFormat::Png);
    const office::Message good{"IMAGE", {3, 2, kPng}, png.toStdString()};
    EXPECT_EQ(slideImageFromReply(good), source);
    // The PNG holds 3 × 2 pixels, so announcing a width of 4 must be refused with this
    // description.
    const office::Message wrongSize{"IMAGE", {4, 2, kPng}, png.toStdString()};
    EXPECT_EQ(test::descriptionOf([&] { slideImageFromReply(wrongSize); }),
              QStringLiteral("The slide picture from the presentation application could not be "
                             "read."));
}

}  // namespace
}  // namespace dw
