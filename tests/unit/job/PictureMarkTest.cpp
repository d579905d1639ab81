// The mark every picture carries: written into JPEG and PNG files and read back from their
// headers, and refused when it is not one of ours.
#include <gtest/gtest.h>

#include "JpegTestSupport.h"
#include "pictures/PictureMark.h"
#include "pictures/SavePicture.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

// Slide lists are written as ranges ("1-3,5" for 1, 2, 3, 5), followed by the total; the stitched
// form adds a deck number and a hex string. parse must give back an equal mark.
TEST(PictureMark, TextRoundTrip) {
    const PictureMark each{{1, 2, 3, 5}, 9, false, {}};
    EXPECT_EQ(each.text(), QByteArray("Dapplewick slides 1-3,5 of 9"));
    EXPECT_EQ(PictureMark::parse(each.text()), each);
    const PictureMark all{{1, 2}, 2, true, {1234, "0badc0ffee"}};
    EXPECT_EQ(all.text(), QByteArray("Dapplewick stitched 1-2 of 2 deck 1234 0badc0ffee"));
    EXPECT_EQ(PictureMark::parse(all.text()), all);
    // Refused: empty text, a missing total, a slide above the total, an unknown kind word or
    // leading word, a non-number, trailing text, a negative deck number and an unknown keyword.
    for (const char* bad :
         {"", "Dapplewick slides 1-3 of", "Dapplewick slides 1-10 of 9", "Dapplewick pages 1 of 2",
          "Other slides 1 of 2", "Dapplewick slides x of 2", "Dapplewick slides 1 of 2 extra",
          "Dapplewick slides 1 of 2 deck -5 00", "Dapplewick slides 1 of 2 file 5 00"}) {
        EXPECT_FALSE(PictureMark::parse(QByteArray(bad))) << bad;
    }
}

TEST(PictureMark, KeptInBothFormatsAndReadFromTheHeader) {
    test::TempFolder folder;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 240));
    const QByteArray mark = PictureMark{{2, 4}, 4, false, {}}.text();
    for (const PictureFormat format : {PictureFormat::Jpeg, PictureFormat::Png}) {
        const QString file = folder.file(QStringLiteral("s.") + pictureExtension(format));
        // Quality 85 with the mark as the picture's comment.
        savePicture(picture, file, format, 85, mark);
        EXPECT_EQ(readPictureComment(file), std::optional(mark)) << file.toStdString();
        const QImage back(file);
        ASSERT_EQ(back.size(), picture.size());
        if (format == PictureFormat::Png) {
            // PNG is lossless, so every pixel matches after converting back to RGB32.
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);  // every pixel kept
        } else {
            // JPEG is lossy; on a flat colour each channel stays within 4.
            EXPECT_LE(test::maxChannelDifference(back, picture), 4);
        }
        // Written without a mark, a picture has none.
        savePicture(picture, file, format, 85);
        // Saving over the same file without a mark leaves no comment to read.
        EXPECT_FALSE(readPictureComment(file));
    }
    // A file that is not a picture and a file that does not exist both give no mark.
    EXPECT_FALSE(readPictureComment(folder.write(QStringLiteral("x.jpg"), "not a picture")));
    EXPECT_FALSE(readPictureComment(folder.file(QStringLiteral("missing.jpg"))));
}

}  // namespace
}  // namespace dw
