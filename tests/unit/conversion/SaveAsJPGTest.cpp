/*
 * Checks savePictureAsJPG from the outside. It round-trips pictures in several pixel formats,
 * checks that file size grows with quality, checks the status number at the end of each failure's
 * description, and checks that a failed save leaves an earlier file untouched with nothing left
 * beside it. Every failure is caught through failureOf, which also checks the shared failure
 * number.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "JpegTestSupport.h"
#include "conversion/SaveAsJPG.h"
#include "settings/Failure.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

// Runs one save and returns the failure's description, or an empty string when nothing is thrown.
// Every caught Failure must carry number 5, so the cases differ only in the status digits that end
// the description.
QString failureOf(const QImage& picture, const QString& file, quint8 quality = 85) {
    try {
        savePictureAsJPG(picture, file, quality);
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 5);
        return f.description();
    }
    return QString();
}

TEST(savePictureAsJPG, RoundTripKeepsSizeAndPixelsClose) {
    test::TempFolder t;
    // The formats cover 32-bit, premultiplied alpha, 24-bit packed and 16-bit input, so each
    // conversion path reaches the encoder.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                        QImage::Format_RGB888, QImage::Format_RGB16}) {
        // At 641 by 359 neither side is a multiple of 8, so the right and bottom edges fall in
        // partial JPEG blocks.
        const QImage picture = test::makeSlidePicture(641, 359).convertToFormat(format);
        const QString file = t.file(QStringLiteral("slide.jpg"));
        savePictureAsJPG(picture, file, 90);
        const QImage decoded = test::decodeJpeg(file);
        ASSERT_EQ(decoded.size(), picture.size()) << format;
        // Each format is compared against its own RGB32 conversion, so the bounds below measure
        // encoding loss only, not loss from the format itself.
        const QImage reference = picture.convertToFormat(QImage::Format_RGB32);
        // The mean must stay under 2 per channel, while single pixels may stray by up to 80. That
        // lets lossy blocks differ locally without shifting the picture as a whole.
        EXPECT_LT(test::meanChannelDifference(decoded, reference), 2.0) << format;
        EXPECT_LT(test::maxChannelDifference(decoded, reference), 80) << format;
    }
}

TEST(savePictureAsJPG, SizeGrowsWithQualityAndTheExtremesAreValid) {
    test::TempFolder t;
    const QImage picture = test::makeSlidePicture(1280, 720);
    qint64 previous = 0;
    // Quality 1 and 100 are the extremes. Each step must give a strictly larger file than the one
    // before, and because previous starts at 0, the first file only has to be non-empty.
    for (int quality : {1, 10, 50, 90, 100}) {
        const QString file = t.file(QStringLiteral("q%1.jpg").arg(quality));
        savePictureAsJPG(picture, file, static_cast<quint8>(quality));
        EXPECT_EQ(test::decodeJpeg(file).size(), picture.size()) << quality;
        const qint64 size = QFileInfo(file).size();
        EXPECT_GT(size, previous) << quality;
        previous = size;
    }
}

TEST(savePictureAsJPG, FailuresCarryTheirStatus) {
    test::TempFolder t;
    const QImage ok = test::makeSlidePicture(64, 48);
    const QString prefix = QStringLiteral("Cannot save the image. GDI+ Error:");
    // A null picture ends in status 2, and a path through a missing folder ends in status 7.
    EXPECT_EQ(failureOf(QImage(), t.file(QStringLiteral("a.jpg"))), prefix + QStringLiteral("2"));
    EXPECT_EQ(failureOf(ok, t.file(QStringLiteral("no/such/folder/a.jpg"))),
              prefix + QStringLiteral("7"));
    const QString readOnlyFolder = t.mkdir(QStringLiteral("ro"));
    // Root ignores the missing write bits, so under root the read-only case would not fail and is
    // skipped.
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(readOnlyFolder).constData(), 0555);
        EXPECT_EQ(failureOf(ok, readOnlyFolder + QStringLiteral("/a.jpg")),
                  prefix + QStringLiteral("7"));
    }
    // Wider than a JPEG may be: refused before any encoding work.
    const QImage tooWide(kMaxJpegSide + 1, 1, QImage::Format_RGB32);
    EXPECT_EQ(failureOf(tooWide, t.file(QStringLiteral("w.jpg"))), prefix + QStringLiteral("11"));
    // The refusal for status 11 must happen before a file is even created.
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("w.jpg"))));
}

TEST(savePictureAsJPG, FailedWriteKeepsTheEarlierFileAndLeavesNoPart) {
    test::TempFolder t;
    const QString file = t.file(QStringLiteral("deck_Slide1.jpg"));
    savePictureAsJPG(test::makeSlidePicture(200, 100), file, 85);
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A null picture makes the second save to the same path fail.
    EXPECT_FALSE(failureOf(QImage(), file).isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // QDir::Hidden also lists dot files, so a leftover temporary with a leading dot would still
    // show up here.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("deck_Slide1.jpg")});
}

}  // namespace
}  // namespace dw
