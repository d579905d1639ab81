// The conversion of one presentation in each mode, and the stitching, through the engine's job
// over the in-process fake application.
#include <gtest/gtest.h>

#include <future>

#include <QDir>
#include <QFileInfo>

#include "JobHarness.h"
#include "JpegTestSupport.h"
#include "job/CombineImages.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace dw {
namespace {

using test::TempFolder;
using test::waitFor;

// Each test gets fresh source and output folders and a harness with its own fake application.
class Procedures : public ::testing::Test {
  protected:
    TempFolder out;
    TempFolder src;
    test::JobHarness job;

    // The harness takes the output as a prefix, so the folder path needs a trailing separator.
    QString prefix() const { return out.path() + QLatin1Char('/'); }
    // Hidden files are listed too, so a stray dot-named output would show; sorting makes the list
    // comparable.
    QStringList outputs() const {
        QStringList names = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    QImage picture(const QString& name) const { return test::decodeJpeg(out.file(name)); }
    // Failures are cleared first, so job.failures holds only this call's reports; x goes into
    // params.slide for the modes that use one slide number.
    FileResult convert(SaveMode mode, const QString& deck, qint16 x = 0,
                       ConversionParams params = {}) {
        job.failures.clear();
        params.slide = x;
        return job.convert(mode, deck, prefix(), std::move(params));
    }
    static QStringList causes(const FileResult& result) {
        QStringList texts;
        for (const StepFailure& failure : result.causes()) {
            texts << failure.description;
        }
        return texts;
    }
    // The tolerance of under 8 per channel allows for JPEG loss on flat colour.
    static bool showsColour(const QImage& image, QPoint at, QRgb colour) {
        const QRgb p = image.pixel(at);
        return std::abs(qRed(p) - qRed(colour)) < 8 && std::abs(qGreen(p) - qGreen(colour)) < 8 &&
               std::abs(qBlue(p) - qBlue(colour)) < 8;
    }
};

TEST_F(Procedures, EachSlideGetsItsOwnPictureShowingThatSlide) {
    const QString deck = src.file(QStringLiteral("q3.pptx"));
    job.apps.addDeck(deck, 10, QSize(160, 90));
    const FileResult result = convert(SaveMode::EachSlide, deck);
    QStringList expected;
    for (int n = 1; n <= 10; ++n) {
        // Sorted as text, so "q3_Slide10.jpg" comes before "q3_Slide2.jpg", matching the order
        // outputs() returns.
        expected << QStringLiteral("q3_Slide%1.jpg").arg(n);
    }
    expected.sort();
    EXPECT_EQ(outputs(), expected);
    for (int n : {1, 2, 10}) {
        const QImage image = picture(QStringLiteral("q3_Slide%1.jpg").arg(n));
        EXPECT_EQ(image.size(), QSize(160, 90));
        // The centre pixel (80, 45) of a 160×90 picture must show that slide's own colour, so the
        // pictures are not swapped.
        EXPECT_TRUE(showsColour(image, {80, 45}, test::slideColour(n))) << n;
    }
    EXPECT_TRUE(job.failures.empty());
    EXPECT_EQ(result.status, FileResult::Status::Converted);
    EXPECT_EQ(result.slides, 10);
    EXPECT_EQ(result.pictures.first(), out.file(QStringLiteral("q3_Slide1.jpg")));
}

TEST_F(Procedures, SlideXWritesOnlyThatSlide) {
    // Only the last extension is dropped, so the base keeps ".final".
    const QString deck = src.file(QStringLiteral("q3.final.pptx"));
    job.apps.addDeck(deck, 7);
    // Two conversions into one folder; each writes only its own slide.
    for (qint16 x : {qint16{2}, qint16{7}}) {
        convert(SaveMode::XSlide, deck, x);
    }
    EXPECT_EQ(outputs(), (QStringList{QStringLiteral("q3.final_Slide2.jpg"),
                                      QStringLiteral("q3.final_Slide7.jpg")}));
    EXPECT_TRUE(
        showsColour(picture(QStringLiteral("q3.final_Slide7.jpg")), {5, 5}, test::slideColour(7)));
    EXPECT_EQ(outputs().size(), 2);
}

// Whatever was asked, a file that gives no picture is a failure that says why, at the step
// that found it.
TEST_F(Procedures, NothingToWriteIsAFailureThatSaysWhy) {
    const QString seven = src.file(QStringLiteral("seven.pptx"));
    const QString empty = src.file(QStringLiteral("empty.pptx"));
    const QString one = src.file(QStringLiteral("one.pptx"));
    job.apps.addDeck(seven, 7);
    job.apps.addDeck(empty, 0);
    job.apps.addDeck(one, 1);
    ConversionParams listed;
    // Slides 9 and 12 are both beyond a 7-slide deck, so nothing listed can be written.
    listed.extras.listed = {9, 12};
    struct Case {
        SaveMode mode;
        QString deck;
        qint16 x;
        ConversionParams params;
        int step;
        QString why;
    };
    // Each case gives the mode, deck, slide number, params, the step expected to report, and the
    // exact reason.
    const std::vector<Case> cases = {
        {SaveMode::XSlide,
         seven,
         8,
         {},
         124,
         QStringLiteral("The presentation has only 7 slides.")},
        {SaveMode::SecondSlide,
         one,
         0,
         {},
         124,
         QStringLiteral("The presentation has only 1 slide.")},
        {SaveMode::XSlide,
         seven,
         0,
         {},
         126,
         QStringLiteral("Slide 0 does not exist; the presentation has 7 slides.")},
        {SaveMode::EachSlide, empty, 0, {}, 124, QStringLiteral("The presentation has no slides.")},
        {SaveMode::FirstSlide,
         empty,
         0,
         {},
         124,
         QStringLiteral("The presentation has no slides.")},
        {SaveMode::AllSlidesOneImage,
         empty,
         0,
         {},
         124,
         QStringLiteral("The presentation has no slides.")},
        {SaveMode::EachSlide, seven, 0, listed, 124,
         QStringLiteral("None of the slides asked for is in the presentation.")},
    };
    for (const Case& c : cases) {
        const FileResult result = convert(c.mode, c.deck, c.x, c.params);
        SCOPED_TRACE(c.why.toStdString());
        EXPECT_EQ(result.status, FileResult::Status::Failed);
        EXPECT_EQ(causes(result), QStringList{c.why});
        // ASSERT so that front() below is only read when a failure exists.
        ASSERT_FALSE(job.failures.empty());
        EXPECT_EQ(job.failures.front().step, c.step);
    }
    // No case may leave a picture behind.
    EXPECT_TRUE(outputs().isEmpty());
}

TEST_F(Procedures, NamesWithoutExtension) {
    const QString notes = src.file(QStringLiteral("notes"));
    job.apps.addDeck(notes, 1);
    convert(SaveMode::EachSlide, notes);
    // The name has no extension, so the base is empty and only the slide suffix remains.
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("_Slide1.jpg")});
    EXPECT_TRUE(job.failures.empty());
}

// Every step that needs what did not happen is still reported, each marked as following from
// the first, which alone is a cause.
TEST_F(Procedures, UnopenableDeckGivesTheStepSequenceWithOneCause) {
    // This deck is never added to the fake application, so opening it fails.
    const QString deck = src.file(QStringLiteral("broken.pptx"));
    struct Case {
        SaveMode mode;
        QList<int> steps;
    };
    // The steps each mode reports after the failed open; the stitching mode reports more steps
    // because more depend on the open.
    const std::vector<Case> cases = {
        {SaveMode::EachSlide, {122, 124, 126, 138}},
        {SaveMode::SecondSlide, {122, 124, 126, 136}},
        {SaveMode::AllSlidesOneImage, {122, 124, 126, 128, 138, 142, 114}},
    };
    for (const Case& c : cases) {
        const FileResult result = convert(c.mode, deck);
        EXPECT_EQ(job.steps(), c.steps);
        // All of these steps are reported, but only the first counts as a cause.
        ASSERT_EQ(result.causes().size(), 1u);
        EXPECT_EQ(result.causes().front().step, 122);
        EXPECT_TRUE(
            result.causes().front().description.startsWith(QStringLiteral("Cannot open ") + deck));
        EXPECT_EQ(result.status, FileResult::Status::Failed);
    }
    EXPECT_TRUE(outputs().isEmpty());
}

TEST_F(Procedures, NoApplicationReportsEveryStepThatNeedsIt) {
    // Creating the application fails, so even steps before opening are reported, and only the
    // first is a cause.
    job.apps.failCreate = true;
    const FileResult result = convert(SaveMode::EachSlide, src.file(QStringLiteral("a.pptx")));
    EXPECT_EQ(job.steps(), (QList<int>{118, 120, 122, 124, 126, 138, 140}));
    ASSERT_EQ(result.causes().size(), 1u);
    EXPECT_EQ(result.causes().front().step, 118);
}

TEST_F(Procedures, FailedExportCostsOneSlide) {
    const QString deck = src.file(QStringLiteral("d.pptx"));
    job.apps.addDeck(deck, 3);
    // Only slide 2's export fails; slides 1 and 3 are still written.
    job.apps.decks[deck].failExport = {2};
    const FileResult result = convert(SaveMode::EachSlide, deck);
    EXPECT_EQ(outputs(),
              (QStringList{QStringLiteral("d_Slide1.jpg"), QStringLiteral("d_Slide3.jpg")}));
    EXPECT_EQ(job.steps(), QList<int>{126});
    // One lost slide makes the file Failed, though 2 slides are counted as written.
    EXPECT_EQ(result.status, FileResult::Status::Failed);
    EXPECT_EQ(result.slides, 2);
}

TEST_F(Procedures, QualityToldWhileTheJobRunsHoldsFromTheNextPicture) {
    const QString deck = src.file(QStringLiteral("q.pptx"));
    job.apps.addDeck(deck, 2, QSize(640, 360));
    // The second slide is held back until the first picture is written and the quality is
    // told again.
    std::promise<void> release;
    // A shared_future can be copied into the hook; the 60 s limit makes a stuck test fail instead
    // of hanging.
    std::shared_future<void> released = release.get_future().share();
    job.apps.decks[deck].beforeExport = [released](int slide) {
        if (slide == 2 &&
            released.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            throw Failure(QStringLiteral("the test never let slide 2 go"));
        }
    };
    ConversionParams params;
    params.files = {JobFile{deck, {}, {}, {}}};
    params.options.mode = SaveMode::EachSlide;
    params.options.folder = out.path();
    params.options.quality = 100;
    // Without liveOptions the setOptions call below would not reach pictures still to come.
    params.liveOptions = true;
    ConversionJob conversion(std::move(params), job.scheduler());
    conversion.start();
    const QString first = out.file(QStringLiteral("q_Slide1.jpg"));
    // Polls until slide 1's file exists; slide 2 is held in the hook meanwhile.
    const bool written = waitFor([&] { return QFileInfo::exists(first); });
    JobOptions now;
    now.mode = SaveMode::EachSlide;
    now.folder = out.path();
    now.quality = 5;
    // Quality is set from 100 to 5 before slide 2 is let go.
    conversion.setOptions(now);
    release.set_value();
    conversion.wait();
    ASSERT_TRUE(written);
    // Slide 1, saved at quality 100, must be larger than slide 2, saved at quality 5.
    EXPECT_GT(QFileInfo(first).size(), QFileInfo(out.file(QStringLiteral("q_Slide2.jpg"))).size());
}

struct LayoutCase {
    bool down;
    QList<QSize> slides;
    QSize expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << (c.down ? "down" : "right") << " " << c.slides.size() << " slides -> "
        << c.expected.width() << "x" << c.expected.height();
}

// Reuses the fixture's folders and harness and adds a LayoutCase parameter.
class Stitching : public Procedures, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Stitching, LayoutToThePixel) {
    const LayoutCase& c = GetParam();
    const QString deck = src.file(QStringLiteral("q3.pptx"));
    // Slides can have different sizes, unlike addDeck, which gives every slide one size.
    test::FakeDeck fake;
    fake.slides = c.slides;
    job.apps.decks[deck] = fake;
    ConversionParams params;
    params.topToBottom = c.down;
    convert(SaveMode::AllSlidesOneImage, deck, 0, params);

    ASSERT_EQ(outputs(), QStringList{QStringLiteral("q3.jpg")});
    const QImage image = picture(QStringLiteral("q3.jpg"));
    ASSERT_EQ(image.size(), c.expected);
    int offset = 0;
    for (int n = 1; n <= c.slides.size(); ++n) {
        const QSize s = c.slides[n - 1];
        // Each slide sits on the left (top to bottom) or top (left to right) edge.
        const QPoint inside = c.down ? QPoint(s.width() / 2, offset + s.height() / 2)
                                     : QPoint(offset + s.width() / 2, s.height() / 2);
        EXPECT_TRUE(showsColour(image, inside, test::slideColour(n))) << n;
        // Top to bottom, a slide narrower than the canvas leaves background to its right.
        if (c.down && s.width() < c.expected.width()) {
            EXPECT_TRUE(showsColour(image, {c.expected.width() - 2, offset + s.height() / 2},
                                    kCanvasBackground.rgb()));
        }
        offset += c.down ? s.height() : s.width();
    }
    // Only the top-to-bottom layout has a bottom strip, so its last row is background.
    if (c.down) {
        EXPECT_TRUE(showsColour(image, {2, c.expected.height() - 1}, kCanvasBackground.rgb()));
    }
    EXPECT_TRUE(job.failures.empty());
}

// Top to bottom, the width is the widest slide and the height is the sum plus the strip (300, 500,
// 200 wide: 500; 100+80+60 = 240 + strip). Left to right, the width is the sum and the height the
// tallest (300+500+200 = 1000 by 160), with no strip.
INSTANTIATE_TEST_SUITE_P(
    Directions, Stitching,
    ::testing::Values(
        LayoutCase{true,
                   {QSize(960, 540), QSize(960, 540), QSize(960, 540)},
                   QSize(960, 1620 + kBottomStripPixels)},
        LayoutCase{false, {QSize(960, 540), QSize(960, 540), QSize(960, 540)}, QSize(2880, 540)},
        LayoutCase{true,
                   {QSize(300, 100), QSize(500, 80), QSize(200, 60)},
                   QSize(500, 240 + kBottomStripPixels)},
        LayoutCase{false, {QSize(300, 100), QSize(500, 80), QSize(200, 160)}, QSize(1000, 160)},
        LayoutCase{true, {QSize(320, 180)}, QSize(320, 180 + kBottomStripPixels)}));

TEST_F(Procedures, StitchingFailuresAreReportedAndWriteNothing) {
    const QString wide = src.file(QStringLiteral("wide.pptx"));
    // 5 slides of 13200 wide side by side give a 66,000-pixel-wide canvas.
    job.apps.addDeck(wide, 5, QSize(13200, 10));  // 66,000 pixels side by side
    ConversionParams sideBySide;
    sideBySide.topToBottom = false;
    convert(SaveMode::AllSlidesOneImage, wide, 0, sideBySide);
    // One report at one step, and nothing is written.
    ASSERT_EQ(job.steps(), QList<int>{148});
    EXPECT_TRUE(job.failures.front().description.startsWith(
        QStringLiteral("Cannot save the image. GDI+ Error:11")));

    // Too tall: the same single report, known from the sizes before any slide is rendered.
    job.apps.clearLog();
    const QString tall = src.file(QStringLiteral("tall.pptx"));
    // 100 slides of 1000 high give a 100,000-pixel-tall canvas.
    job.apps.addDeck(tall, 100, QSize(10, 1000));
    convert(SaveMode::AllSlidesOneImage, tall);
    ASSERT_EQ(job.steps(), QList<int>{148});
    EXPECT_TRUE(job.failures.front().description.startsWith(
        QStringLiteral("Cannot save the image. GDI+ Error:11")));
    // No slide was exported: the size was rejected beforehand.
    EXPECT_EQ(job.apps.log().filter(QStringLiteral("export")).size(), 0);

    const QString gap = src.file(QStringLiteral("gap.pptx"));
    job.apps.addDeck(gap, 3, QSize(100, 50));
    job.apps.decks[gap].failExport = {2};
    const FileResult gapped = convert(SaveMode::AllSlidesOneImage, gap);
    // The missing slide is reported where it is rendered and, as a consequence, where it is
    // stitched; the rest are stitched without a gap.
    EXPECT_EQ(job.steps(), (QList<int>{128, 116}));
    EXPECT_EQ(gapped.causes().size(), 1u);
    // The two slides that rendered are stacked with no gap: 2×50 plus the strip.
    EXPECT_EQ(picture(QStringLiteral("gap.jpg")).size(), QSize(100, 100 + kBottomStripPixels));
    EXPECT_EQ(gapped.slides, 2);
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("gap.jpg")});
}

TEST_F(Procedures, UserFilesNamedLikeSlidePicturesSurviveEveryMode) {
    const QString deck = src.file(QStringLiteral("q3.pptx"));
    job.apps.addDeck(deck, 3);
    // User files carry slide-picture names, including a .bmp with the base of the slide to be
    // written.
    const QStringList mine = {QStringLiteral("q3_Slide2.bmp"), QStringLiteral("q3_Slide1.jpg"),
                              QStringLiteral("q3_Slide3.jpg")};
    for (const QString& name : mine) {
        out.write(name, "mine");
    }
    convert(SaveMode::AllSlidesOneImage, deck);
    convert(SaveMode::XSlide, deck, 2);
    QStringList expected =
        mine + QStringList{QStringLiteral("q3.jpg"), QStringLiteral("q3_Slide2.jpg")};
    expected.sort();
    EXPECT_EQ(outputs(), expected);
    for (const QString& name : mine) {
        QFile f(out.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Every user file keeps its content, so no mode overwrote or removed it.
        EXPECT_EQ(f.readAll(), QByteArray("mine")) << name.toStdString();
    }
}

}  // namespace
}  // namespace dw
