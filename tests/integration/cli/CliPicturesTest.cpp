// The pictures dapplewick-cli makes, with the synthetic presentation application: chosen slides
// and hidden ones, the size asked for, and PNG.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "support/CliProcess.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;
using test::TempFolder;

// Checks the pictures dapplewick-cli writes from one four-slide synthetic deck: which slides it
// keeps, the pixel size asked for, and exact colours in PNG. SetUp writes the deck description
// before each test. Each convert call runs the program into a fresh numbered folder and records
// that folder, so picture() reads from the latest run only and must follow the convert whose files
// it opens. runCli adds --quiet and the synthetic backend, counts anything on standard error from
// a successful run as a test failure, and returns the exit code for the caller to compare.
int runCli(const QStringList& args) {
    const test::ProgramRun run = test::runCli(QStringList{u"--quiet"_s} + args, QDir::currentPath(),
                                              {{u"DW_OFFICE_BACKEND"_s, u"synthetic"_s}}, 60);
    EXPECT_TRUE(run.err.isEmpty() || run.exitCode != 0);
    return run.exitCode;
}

// Four 64 x 36 slides, the second hidden in a slide show, each in a colour of its own.
const QRgb kColours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                         qRgb(200, 200, 30)};

class CliPictures : public ::testing::Test {
  protected:
    TempFolder work;
    QString deck;

    void SetUp() override {
        // The description asks for four 64 x 36 slides with slide 2 hidden; the loop adds one
        // colour line per slide.
        QByteArray text = "synthetic-deck\nslides 4\nsize 64 36\nslide 2 hidden\n";
        for (int n = 1; n <= 4; ++n) {
            // QColor::name() gives the #rrggbb form, so slide 1 gets the line "slide 1 colour
            // #c81e1e".
            text += "slide " + QByteArray::number(n) + " colour " +
                    QColor(kColours[n - 1]).name().toLatin1() + '\n';
        }
        deck = work.write(u"deck.pptx"_s, text);
    }

    QStringList convert(const QStringList& flags, int exitCode = 0) {
        // ++runs_ names the folders out-1, out-2 and so on, so each listing holds only this run's
        // pictures.
        const QString out = work.mkdir(u"out-%1"_s.arg(++runs_));
        EXPECT_EQ(runCli(flags + QStringList{u"-o"_s, out, deck}), exitCode);
        folder_ = out;
        // QDir sorts by name by default, and the expected lists rely on that order.
        return QDir(out).entryList(QDir::Files);
    }
    QImage picture(const QString& name) const { return QImage(folder_ + u'/' + name); }

  private:
    int runs_ = 0;
    QString folder_;
};

TEST_F(CliPictures, ChosenAndHiddenSlidesInEachAndAllModes) {
    struct Case {
        QStringList flags;
        QStringList names;
        std::vector<int> stitched;  // the slides of the one picture, in order
        int exitCode = 0;
    };
    // In the first case 9 is past the fourth slide, yet the run succeeds with slides 2 and 3. In
    // the stitched cases the slides keep their own order, so "4,1" still gives 1 then 4.
    // --skip-hidden drops slide 2 even when a range names it.
    const std::vector<Case> cases = {
        {{u"--slides"_s, u"2-3,9"_s}, {u"deck_Slide2.jpg"_s, u"deck_Slide3.jpg"_s}, {}},
        {{u"--skip-hidden"_s},
         {u"deck_Slide1.jpg"_s, u"deck_Slide3.jpg"_s, u"deck_Slide4.jpg"_s},
         {}},
        {{u"--skip-hidden"_s, u"--slides"_s, u"2-4"_s},
         {u"deck_Slide3.jpg"_s, u"deck_Slide4.jpg"_s},
         {}},
        {{u"-m"_s, u"all"_s, u"--slides"_s, u"4,1"_s}, {u"deck.jpg"_s}, {1, 4}},
        {{u"-m"_s, u"all"_s, u"--skip-hidden"_s}, {u"deck.jpg"_s}, {1, 3, 4}},
        // The second slide is hidden: nothing asked for is written, which is a failure.
        {{u"-m"_s, u"second"_s, u"--skip-hidden"_s}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.join(u' ').toStdString());
        const QStringList names = convert(c.flags, c.exitCode);
        EXPECT_EQ(names, c.names);
        if (!c.stitched.empty()) {
            const QImage all = picture(u"deck.jpg"_s);
            // A stitched picture stacks the slides at full width and has three rows more than
            // their heights together: two slides give 64 x 75.
            ASSERT_EQ(all.size(), QSize(64, 36 * static_cast<int>(c.stitched.size()) + 3));
            for (std::size_t i = 0; i < c.stitched.size(); ++i) {
                // Samples the middle of each slide's band; the second slide is read at (32, 54).
                const QColor got = all.pixelColor(32, 36 * static_cast<int>(i) + 18);
                const QColor want(kColours[c.stitched[i] - 1]);
                // JPEG only comes close to the colour, so red and blue may differ by 12 in all;
                // green is not compared.
                EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.blue() - want.blue()), 12)
                    << "slide " << c.stitched[i];
            }
        }
    }
}

TEST_F(CliPictures, SizeAskedForAndPng) {
    // One side alone keeps the 64:36 proportion: width 128 gives height 72, and height 18 gives
    // width 32.
    EXPECT_EQ(picture(convert({u"--width"_s, u"128"_s}).first()).size(), QSize(128, 72));
    EXPECT_EQ(picture(convert({u"--height"_s, u"18"_s}).first()).size(), QSize(32, 18));
    // With both sides given, the picture takes them as they are, even though 100 x 50 is not the
    // slide's proportion.
    EXPECT_EQ(picture(convert({u"--width"_s, u"100"_s, u"--height"_s, u"50"_s}).first()).size(),
              QSize(100, 50));
    // The slide's 96 dpi size at another resolution, alone and stitched.
    EXPECT_EQ(picture(convert({u"--dpi"_s, u"192"_s}).first()).size(), QSize(128, 72));
    // 48 dpi halves each slide to 32 x 18, and four stacked come to 32 x 75.
    EXPECT_EQ(picture(convert({u"--dpi"_s, u"48"_s, u"-m"_s, u"all"_s}).first()).size(),
              QSize(32, 4 * 18 + 3));

    // PNG keeps every pixel: exactly the slide's colour, where a JPG comes close.
    const QStringList png = convert({u"--format"_s, u"png"_s});
    // Without --skip-hidden the hidden second slide is written too.
    ASSERT_EQ(png, QStringList({u"deck_Slide1.png"_s, u"deck_Slide2.png"_s, u"deck_Slide3.png"_s,
                                u"deck_Slide4.png"_s}));
    for (int n = 1; n <= 4; ++n) {
        // Converting to RGB32 puts both images in one format, so the comparison tests the pixels
        // alone.
        const QImage image = picture(png.at(n - 1)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(64, 36));
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(kColours[n - 1]);
        EXPECT_EQ(image, flat) << n;
    }
    const QImage stitched = picture(convert({u"--format"_s, u"png"_s, u"-m"_s, u"all"_s}).first());
    // Four stacked slides give 4 x 36 + 3 = 147 rows.
    EXPECT_EQ(stitched.size(), QSize(64, 4 * 36 + 3));
}

}  // namespace
}  // namespace dw
