// The three conversion procedures and the stitching, against the in-process fake application.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "FakePresentationApp.h"
#include "JpegTestSupport.h"
#include "conversion/CombineDirection.h"
#include "conversion/CombineImages.h"
#include "conversion/ConversionContext.h"
#include "conversion/SlideExport.h"
#include "conversion/WholePresentationImage.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using test::FakeApps;
using test::ScriptedDialogs;
using test::TempFolder;

// The fixture wires output and source folders, dialogs that record what they show, and fake
// applications holding decks and a call log into one ConversionContext.
class Procedures : public ::testing::Test {
  protected:
    TempFolder out;
    TempFolder src;
    ScriptedDialogs dialogs;
    FakeApps apps;
    quint8 quality = 90;
    // The quality lambda reads the member through this, so later changes are seen; a test may also
    // replace context.quality outright.
    ConversionContext context{dialogs, apps, [this] { return quality; }};

    // The procedures take a folder prefix that ends with a separator.
    QString prefix() const { return out.path() + QLatin1Char('/'); }
    QStringList outputs() const {
        // Hidden files are included so any stray output a procedure leaves behind is counted.
        QStringList names = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    QImage picture(const QString& name) const { return test::decodeJpeg(out.file(name)); }
    // The step numbers of the reports shown so far, in order.
    QList<int> reportedSteps() const {
        QList<int> steps;
        for (const QString& e : dialogs.errors()) {
            const qsizetype at = e.indexOf(QStringLiteral("at line "));
            // Takes the number after "at line " up to the next carriage return in each shown
            // error; 8 is the length of "at line ".
            steps << e.mid(at + 8, e.indexOf(QLatin1Char('\r'), at) - at - 8).toInt();
        }
        return steps;
    }
    static bool showsColour(const QImage& image, QPoint at, QRgb colour) {
        const QRgb p = image.pixel(at);
        // Each channel may differ by less than 8, allowing for JPEG loss.
        return std::abs(qRed(p) - qRed(colour)) < 8 && std::abs(qGreen(p) - qGreen(colour)) < 8 &&
               std::abs(qBlue(p) - qBlue(colour)) < 8;
    }
};

// A ten-slide 160x90 deck yields q3_Slide1 to q3_Slide10, each at slide size and showing its
// slide's colour; no dialog appears, and the log opens with creating the application and ends with
// quit.
TEST_F(Procedures, EachSlideGetsItsOwnPictureShowingThatSlide) {
    const QString deck = src.file(QStringLiteral("q3.pptx"));
    apps.addDeck(deck, 10, QSize(160, 90));
    saveEachSlideAsImage(context, deck, prefix() + QLatin1Char('/'));  // doubled separator folds
    QStringList expected;
    for (int n = 1; n <= 10; ++n) {
        expected << QStringLiteral("q3_Slide%1.jpg").arg(n);
    }
    // Sorted because names order lexically, so Slide10 comes right after Slide1.
    expected.sort();
    EXPECT_EQ(outputs(), expected);
    for (int n : {1, 2, 10}) {
        const QImage image = picture(QStringLiteral("q3_Slide%1.jpg").arg(n));
        EXPECT_EQ(image.size(), QSize(160, 90));
        EXPECT_TRUE(showsColour(image, {80, 45}, test::slideColour(n))) << n;
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(apps.log.first(), QStringLiteral("create PowerPoint.Application"));
    EXPECT_EQ(apps.log.last(), QStringLiteral("quit"));
}

// The base name keeps every dot but the last extension's, hence "q3.final_Slide2.jpg".
TEST_F(Procedures, SlideXWritesOnlyThatSlide) {
    const QString deck = src.file(QStringLiteral("q3.final.pptx"));
    apps.addDeck(deck, 7);
    for (qint16 x : {qint16{2}, qint16{7}}) {
        saveXSlideAsImage(context, deck, x, prefix());
    }
    EXPECT_EQ(outputs(), (QStringList{QStringLiteral("q3.final_Slide2.jpg"),
                                      QStringLiteral("q3.final_Slide7.jpg")}));
    EXPECT_TRUE(
        showsColour(picture(QStringLiteral("q3.final_Slide7.jpg")), {5, 5}, test::slideColour(7)));

    // Beyond the last slide: nothing, silently. Zero: the export fails and is reported.
    saveXSlideAsImage(context, deck, 8, prefix());
    EXPECT_TRUE(dialogs.errors().isEmpty());
    saveXSlideAsImage(context, deck, 0, prefix());
    EXPECT_EQ(reportedSteps(), QList<int>{126});
    EXPECT_EQ(outputs().size(), 2);
}

// A source without an extension gives an empty base, hence "_Slide1.jpg"; a deck with no slides
// writes nothing and reports nothing in either procedure.
TEST_F(Procedures, NamesWithoutExtensionAndDecksWithoutSlides) {
    const QString notes = src.file(QStringLiteral("notes"));
    const QString empty = src.file(QStringLiteral("empty.pptx"));
    apps.addDeck(notes, 1);
    apps.addDeck(empty, 0);
    saveEachSlideAsImage(context, notes, prefix());
    saveEachSlideAsImage(context, empty, prefix());
    saveXSlideAsImage(context, empty, 1, prefix());
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("_Slide1.jpg")});
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// The deck is never added to the fake, so opening fails; each procedure reports its own sequence
// of steps, the first error names the path, and the application is still quit.
TEST_F(Procedures, UnopenableDeckGivesTheStepSequenceAndStillQuits) {
    const QString deck = src.file(QStringLiteral("broken.pptx"));
    struct Case {
        std::function<void()> run;
        QList<int> steps;
    };
    const std::vector<Case> cases = {
        {[&] { saveEachSlideAsImage(context, deck, prefix()); }, {122, 124, 126, 138}},
        {[&] { saveXSlideAsImage(context, deck, 2, prefix()); }, {122, 124, 126, 136}},
        {[&] { saveAllSlidesAsOneImage(context, deck, prefix()); },
         {122, 124, 126, 128, 138, 142, 114}},
    };
    for (const Case& c : cases) {
        dialogs.shown.clear();
        apps.log.clear();
        c.run();
        EXPECT_EQ(reportedSteps(), c.steps);
        EXPECT_EQ(apps.log.last(), QStringLiteral("quit"));
        EXPECT_TRUE(dialogs.errors().first().startsWith(QStringLiteral("Cannot open ") + deck +
                                                        QStringLiteral("\r\n")));
    }
    EXPECT_TRUE(outputs().isEmpty());
}

// With creation failing, every step that would use the application reports, from 118 through 140.
TEST_F(Procedures, NoApplicationReportsEveryStepThatNeedsIt) {
    apps.failCreate = true;
    saveEachSlideAsImage(context, src.file(QStringLiteral("a.pptx")), prefix());
    EXPECT_EQ(reportedSteps(), (QList<int>{118, 120, 122, 124, 126, 138, 140}));
}

// A failed export of slide 2 is reported once, at step 126, and slides 1 and 3 are still written.
TEST_F(Procedures, FailedExportCostsOneSlide) {
    const QString deck = src.file(QStringLiteral("d.pptx"));
    apps.addDeck(deck, 3);
    apps.decks[deck].failExport = {2};
    saveEachSlideAsImage(context, deck, prefix());
    EXPECT_EQ(outputs(),
              (QStringList{QStringLiteral("d_Slide1.jpg"), QStringLiteral("d_Slide3.jpg")}));
    EXPECT_EQ(reportedSteps(), QList<int>{126});
}

TEST_F(Procedures, QualityIsReadForEachPicture) {
    const QString deck = src.file(QStringLiteral("q.pptx"));
    apps.addDeck(deck, 2, QSize(640, 360));
    int reads = 0;
    // The first read returns 100 and every later one 5; reads counts the calls, so two pictures
    // must mean two reads.
    context.quality = [&] { return static_cast<quint8>(++reads == 1 ? 100 : 5); };
    saveEachSlideAsImage(context, deck, prefix());
    EXPECT_EQ(reads, 2);
    EXPECT_GT(QFileInfo(out.file(QStringLiteral("q_Slide1.jpg"))).size(),
              QFileInfo(out.file(QStringLiteral("q_Slide2.jpg"))).size());
}

// Direction 1 stacks slides top to bottom; any other value puts them side by side.
struct LayoutCase {
    qint16 direction;
    QList<QSize> slides;
    QSize expected;
};

// gtest prints failing parameters with this, e.g. "down 3 slides -> 960x1640" for a strip of 20.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << (c.direction == 1 ? "down" : "right") << " " << c.slides.size() << " slides -> "
        << c.expected.width() << "x" << c.expected.height();
}

class Stitching : public Procedures, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Stitching, LayoutToThePixel) {
    const LayoutCase& c = GetParam();
    const QString deck = src.file(QStringLiteral("q3.pptx"));
    test::FakeDeck fake;
    fake.slides = c.slides;
    apps.decks[deck] = fake;
    // combineDirection() is a shared setting; it is set just for this call and put back to 1, the
    // value other tests expect.
    combineDirection() = c.direction;
    saveAllSlidesAsOneImage(context, deck, prefix());
    combineDirection() = 1;

    ASSERT_EQ(outputs(), QStringList{QStringLiteral("q3.jpg")});
    const QImage image = picture(QStringLiteral("q3.jpg"));
    ASSERT_EQ(image.size(), c.expected);
    int offset = 0;
    for (int n = 1; n <= c.slides.size(); ++n) {
        const QSize s = c.slides[n - 1];
        // Each slide sits on the left (top to bottom) or top (left to right) edge.
        const QPoint inside = c.direction == 1 ? QPoint(s.width() / 2, offset + s.height() / 2)
                                               : QPoint(offset + s.width() / 2, s.height() / 2);
        EXPECT_TRUE(showsColour(image, inside, test::slideColour(n))) << n;
        // Down stacks are as wide as the widest slide, so a narrower slide leaves background at
        // the right edge.
        if (c.direction == 1 && s.width() < c.expected.width()) {
            EXPECT_TRUE(showsColour(image, {c.expected.width() - 2, offset + s.height() / 2},
                                    kCanvasBackground.rgb()));
        }
        offset += c.direction == 1 ? s.height() : s.width();
    }
    if (c.direction == 1) {
        // The strip below the last slide in a down stack is background.
        EXPECT_TRUE(showsColour(image, {2, c.expected.height() - 1}, kCanvasBackground.rgb()));
    }
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// Down: width is the widest slide, height the sum plus the bottom strip, e.g. 100 + 80 + 60 = 240;
// right: width is the sum, e.g. 300 + 500 + 200 = 1000, and height the tallest, 160.
INSTANTIATE_TEST_SUITE_P(
    Directions, Stitching,
    ::testing::Values(
        LayoutCase{1,
                   {QSize(960, 540), QSize(960, 540), QSize(960, 540)},
                   QSize(960, 1620 + kBottomStripPixels)},
        LayoutCase{2, {QSize(960, 540), QSize(960, 540), QSize(960, 540)}, QSize(2880, 540)},
        LayoutCase{1,
                   {QSize(300, 100), QSize(500, 80), QSize(200, 60)},
                   QSize(500, 240 + kBottomStripPixels)},
        LayoutCase{2, {QSize(300, 100), QSize(500, 80), QSize(200, 160)}, QSize(1000, 160)},
        LayoutCase{1, {QSize(320, 180)}, QSize(320, 180 + kBottomStripPixels)}));

// Each stitching failure reports its steps and writes no picture for that deck: too wide, too
// tall, a slide that will not export, and a deck without slides.
TEST_F(Procedures, StitchingFailuresAreReportedAndWriteNothing) {
    const QString wide = src.file(QStringLiteral("wide.pptx"));
    apps.addDeck(wide, 5, QSize(13200, 10));  // 66,000 pixels side by side
    combineDirection() = 2;
    saveAllSlidesAsOneImage(context, wide, prefix());
    combineDirection() = 1;
    ASSERT_EQ(reportedSteps(), QList<int>{148});
    EXPECT_TRUE(dialogs.errors().first().startsWith(
        QStringLiteral("Cannot save the image. GDI+ Error:11\r\n")));

    // Too tall: the same single report, known from the sizes before any slide is rendered.
    dialogs.shown.clear();
    apps.log.clear();
    const QString tall = src.file(QStringLiteral("tall.pptx"));
    // One hundred 1000-high slides make 100000 pixels, stacked down with the default direction.
    apps.addDeck(tall, 100, QSize(10, 1000));
    saveAllSlidesAsOneImage(context, tall, prefix());
    ASSERT_EQ(reportedSteps(), QList<int>{148});
    EXPECT_TRUE(dialogs.errors().first().startsWith(
        QStringLiteral("Cannot save the image. GDI+ Error:11\r\n")));
    // No export entry in the log proves the size check ran before any slide was rendered.
    EXPECT_EQ(apps.log.filter(QStringLiteral("export")).size(), 0);
    EXPECT_EQ(apps.log.last(), QStringLiteral("quit"));

    dialogs.shown.clear();
    const QString gap = src.file(QStringLiteral("gap.pptx"));
    apps.addDeck(gap, 3, QSize(100, 50));
    apps.decks[gap].failExport = {2};
    saveAllSlidesAsOneImage(context, gap, prefix());
    // The missing slide is reported where it is exported and where it is stitched; the rest
    // are stitched without a gap.
    EXPECT_EQ(reportedSteps(), (QList<int>{128, 116}));
    // Two of three 50-high slides remain: 100 plus the bottom strip, with no space left for the
    // missing one.
    EXPECT_EQ(picture(QStringLiteral("gap.jpg")).size(), QSize(100, 100 + kBottomStripPixels));

    dialogs.shown.clear();
    const QString none = src.file(QStringLiteral("none.pptx"));
    apps.addDeck(none, 0);
    saveAllSlidesAsOneImage(context, none, prefix());
    EXPECT_EQ(reportedSteps(), (QList<int>{124, 114}));
    // Only the picture from the gap deck exists, so the deck without slides wrote nothing.
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("gap.jpg")});
}

// Files the user placed under picture-like names, including one with another extension, must keep
// their bytes after the all-slides and single-slide modes run.
TEST_F(Procedures, UserFilesNamedLikeSlidePicturesSurviveEveryMode) {
    const QString deck = src.file(QStringLiteral("q3.pptx"));
    apps.addDeck(deck, 3);
    const QStringList mine = {QStringLiteral("q3_Slide2.bmp"), QStringLiteral("q3_Slide1.jpg"),
                              QStringLiteral("q3_Slide3.jpg")};
    for (const QString& name : mine) {
        out.write(name, "mine");
    }
    saveAllSlidesAsOneImage(context, deck, prefix());
    saveXSlideAsImage(context, deck, 2, prefix());
    QStringList expected =
        mine + QStringList{QStringLiteral("q3.jpg"), QStringLiteral("q3_Slide2.jpg")};
    expected.sort();
    EXPECT_EQ(outputs(), expected);
    for (const QString& name : mine) {
        QFile f(out.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("mine")) << name.toStdString();
    }
}

}  // namespace
}  // namespace dw
