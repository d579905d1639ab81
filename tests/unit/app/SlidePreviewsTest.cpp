// The look at a deck's first slide: rendered by a helper off the caller's thread, kept by the
// deck's bytes, held back while a run converts.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "app/preview/SlidePreviews.h"
#include "helpers/OfficeAppFactory.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace dw {
namespace {

using test::TempFolder;
using test::waitFor;

class SlidePreviewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString helper =
            QCoreApplication::applicationDirPath() + QStringLiteral("/dapplewick-office-synthetic");
        // Skips every test in this suite when the synthetic helper program is not beside the test
        // binary, because each preview here is rendered through it.
        if (!QFileInfo(helper).isExecutable()) {
            GTEST_SKIP() << "not built: " << helper.toStdString();
        }
        OfficeOptions options;
        options.backend = kSyntheticBackend;
        options.helperProgram = helper;
        apps = makePresentationAppFactory(options);
        // The asked size QSize(32, 0) fixes only the width; the first test shows the height
        // following the deck's 64x36 shape: 36 * 32 / 64 = 18.
        previews = std::make_unique<SlidePreviews>(*apps, QSize(32, 0));
        // Both handlers append the path to answers, so answers.size() counts replies of either
        // kind in arrival order, while images and failures each keep only their own kind.
        QObject::connect(previews.get(), &SlidePreviews::ready,
                         [this](const QString& path, const QImage& image) {
                             answers << path;
                             images << image;
                         });
        QObject::connect(previews.get(), &SlidePreviews::failed,
                         [this](const QString& path, const QString& why) {
                             answers << path;
                             failures << why;
                         });
    }
    // Ends the previews first; one test already resets the pointer itself, and resetting an empty
    // unique_ptr does nothing.
    void TearDown() override { previews.reset(); }

    // Writes a three-slide 64x36 deck text in colour #336699 and appends extra after those lines;
    // the first test calls it twice with one name to change a deck's bytes under the same path.
    QString deck(const char* name, const char* extra = "") {
        return decks.write(
            QLatin1String(name),
            QByteArray("synthetic-deck\nslides 3\nsize 64 36\ncolour #336699\n") + extra);
    }
    bool answered(qsizetype n) {
        // Pumps until at least n answers of either kind arrived, giving up after 60 seconds; a
        // false result lets ASSERT_TRUE stop the test rather than read lists that are too short.
        return waitFor([&] { return answers.size() >= n; }, std::chrono::seconds(60));
    }

    TempFolder decks;
    std::unique_ptr<PresentationAppFactory> apps;
    std::unique_ptr<SlidePreviews> previews;
    QStringList answers;
    QList<QImage> images;
    QStringList failures;
};

// A 64x36 deck asked at width 32 gives 32x18, and the centre pixel (16, 9) shows the deck's
// colour; the cache is keyed by content, so a renamed copy costs no render and rewritten bytes
// cost one.
TEST_F(SlidePreviewsTest, TheFirstSlideAtTheAskedSizeAndTheSameBytesOnlyOnce) {
    const QString first = deck("first.pptx");
    previews->request(first);
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), QSize(32, 18));
    EXPECT_EQ(images[0].pixelColor(16, 9), QColor(0x33, 0x66, 0x99));

    // A copy under another name comes from the cache; a deck changed since is rendered again.
    previews->request(deck("copy.odp"));
    ASSERT_TRUE(answered(2));
    // rendered() counts renders by the helper, not answers: two answers so far but one render, and
    // after the third request three answers but two renders.
    EXPECT_EQ(previews->rendered(), 1);
    deck("first.pptx", "slide 1 colour #ff0000\n");
    previews->request(first);
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(previews->rendered(), 2);
    EXPECT_EQ(images[2].pixelColor(16, 9), QColor(0xff, 0x00, 0x00));
}

TEST_F(SlidePreviewsTest, NothingIsRenderedWhileARunConvertsAndOnlyTheLatestAfter) {
    previews->pause();
    previews->request(deck("a.pptx"));
    previews->request(deck("b.pptx", "colour #00ff00\n"));
    // Sleeps and then pumps the event loop so that any answer queued while paused would be
    // delivered before the check that none arrived.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.isEmpty());
    previews->resume();
    ASSERT_TRUE(answered(1));
    // Waits again after the first answer so that a late answer for a.pptx would still land in
    // answers before the exact-list check.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, QStringList({decks.file(QStringLiteral("b.pptx"))}));
}

TEST_F(SlidePreviewsTest, ARunEndsAPreviewUnderWayWhichComesAfterIt) {
    const QString slow = deck("slow.pptx", "delay-open 30000\n");
    previews->request(slow);
    QThread::msleep(500);  // the helper is opening it
    QElapsedTimer clock;
    clock.start();
    previews->pause();
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.isEmpty());
    // Ending the preview does not wait for the deck.
    previews.reset();
    // The 10000 ms bound is a third of the deck's delay-open 30000, so teardown that waited for
    // the helper to finish opening would fail it.
    EXPECT_LT(clock.elapsed(), 10000);
}

// A deck the helper refuses reports the helper's own text, and a path that does not exist reports
// a fixed message; both arrive in request order and no image is produced.
TEST_F(SlidePreviewsTest, ADeckThatCannotBeOpenedSaysWhy) {
    previews->request(deck("shut.pptx", "fail-open Sealed.\n"));
    ASSERT_TRUE(answered(1));
    previews->request(decks.file(QStringLiteral("missing.pptx")));
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(failures,
              QStringList({QStringLiteral("Sealed."), QStringLiteral("The file cannot be read.")}));
    EXPECT_TRUE(images.isEmpty());
}

}  // namespace
}  // namespace dw
