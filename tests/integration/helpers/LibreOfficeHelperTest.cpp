// The LibreOffice helper on the project's own decks and on a few decks of the shared corpus.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "report/Failure.h"
#include "support/FailureOf.h"

namespace dw {
namespace {

QString fixtureFolder() {
    const QString given = qEnvironmentVariable("DW_TEST_FIXTURES");
    return given.isEmpty() ? QStringLiteral(DW_FIXTURES_DIR) : given;
}

QString fixture(const QString& name) {
    return QDir(fixtureFolder()).filePath(name);
}

// The corpus: DW_CORPUS, else ../shared/corpus beside the repository.
QString corpus(const QString& relative) {
    QString root = qEnvironmentVariable("DW_CORPUS");
    if (root.isEmpty()) {
        // With no DW_CORPUS, the corpus is taken three folders up from the fixtures folder; a
        // missing folder only shows up as missing files.
        root = QDir(fixtureFolder()).filePath(QStringLiteral("../../../shared/corpus"));
    }
    return QDir(root).filePath(relative);
}

using test::descriptionOf;

// Allows up to 6 per channel for anti-aliasing and colour rounding, so qRgb(0xc4, 0x36, 0x2b)
// still counts as the red 0xc0, 0x39, 0x2b.
bool near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 &&
           qAbs(qBlue(a) - qBlue(b)) <= 6;
}

class LibreOfficeHelperTest : public ::testing::Test {
  protected:
    // One factory serves the whole suite, and create() gives each test a fresh app from it.
    static void SetUpTestSuite() {
        OfficeOptions options;
        options.backend = kLibreOfficeBackend;
        factory_ = new OfficeAppFactory(options);
    }
    static void TearDownTestSuite() {
        delete factory_;
        factory_ = nullptr;
    }
    static std::unique_ptr<PresentationApp> create() {
        return factory_->create(kPresentationClassName);
    }

    static inline OfficeAppFactory* factory_ = nullptr;
};

TEST_F(LibreOfficeHelperTest, RendersEverySlideOfTheFixtureDecksInEveryForm) {
    // Background colours of slides 1, 2 (hidden in the 16:9 deck) and 3; see make_fodp.py.
    const QRgb colours[] = {qRgb(0xc0, 0x39, 0x2b), qRgb(0x27, 0xae, 0x60), qRgb(0x29, 0x80, 0xb9)};
    const struct {
        QString base;
        int slides;
        QSize size;
    } decks[] = {{QStringLiteral("deck-16x9"), 3, QSize(1058, 595)},
                 {QStringLiteral("deck-4x3"), 2, QSize(960, 720)}};
    auto app = create();
    for (const auto& deck : decks) {
        for (const QString& form : {QStringLiteral("fodp"), QStringLiteral("odp"),
                                    QStringLiteral("pptx"), QStringLiteral("ppt")}) {
            const QString file = deck.base + QLatin1Char('.') + form;
            SCOPED_TRACE(file.toStdString());
            app->open(fixture(file));
            ASSERT_EQ(app->slideCount(), deck.slides);
            for (qint16 n = 1; n <= deck.slides; ++n) {
                const QImage image = app->exportSlide(n);
                ASSERT_EQ(image.size(), deck.size) << "slide " << n;
                // Slide n is checked against colours[n - 1], so the 4:3 deck's two slides expect
                // red and then green. Slide 2 of the 16:9 deck is still exported and expected
                // green, even though it is hidden.
                const QRgb want = colours[n - 1];
                // The corners too: no page outline.
                for (const QPoint p : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1),
                                       QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                       QPoint(20, image.height() / 2)}) {
                    EXPECT_TRUE(near(image.pixel(p), want))
                        << "slide " << n << " at " << p.x() << "," << p.y() << ": " << std::hex
                        << image.pixel(p);
                }
                // The big white number sits in the middle.
                int white = 0;
                // Scans the middle third of the centre row. More than 10 white pixels there shows
                // that the number was drawn, not just the background.
                for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x) {
                    white += near(image.pixel(x, image.height() / 2), qRgb(255, 255, 255)) ? 1 : 0;
                }
                EXPECT_GT(white, 10) << "slide " << n;
            }
            // Asks for the slide one past the count, which must fail with a description that names
            // that slide.
            EXPECT_TRUE(
                descriptionOf([&] {
                    app->exportSlide(static_cast<qint16>(deck.slides + 1));
                }).startsWith(QStringLiteral("Slide %1 does not exist").arg(deck.slides + 1)));
            // Closed before the next form is opened, because one helper serves every deck in turn.
            app->close();
        }
    }
    app->quit();
}

// Whether a deck has slides is read from its structure, whatever its parts are called or its
// elements prefixed (make_odd_structure.py): what LibreOffice renders is never refused.
TEST_F(LibreOfficeHelperTest, DecksOfUnusualStructureKeepTheirSlides) {
    const struct {
        const char* file;
        int slides;
    } decks[] = {
        {"deck-pages-part.pptx", 1}, {"deck-default-ns.fodp", 1}, {"deck-no-slides.pptx", 0}};
    auto app = create();
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.file);
        app->open(fixture(QString::fromLatin1(deck.file)));
        EXPECT_EQ(app->slideCount(), deck.slides);
        if (deck.slides > 0) {
            // Only the first pixel is checked: it must show the red background that these fixture
            // decks use on slide 1.
            EXPECT_TRUE(near(app->exportSlide(1).pixel(0, 0), qRgb(0xc0, 0x39, 0x2b)));
        }
        app->close();
    }
    app->quit();
}

class LibreOfficeCorpusTest : public LibreOfficeHelperTest {
  protected:
    void SetUp() override {
        // MANIFEST.tsv marks a usable corpus root. Skipping in SetUp leaves the test body unrun.
        if (!QFileInfo(corpus(QStringLiteral("MANIFEST.tsv"))).isFile()) {
            GTEST_SKIP() << "the corpus is not there (set DW_CORPUS)";
        }
    }
};

TEST_F(LibreOfficeCorpusTest, ProtectedDecksFailAtOnceWithAClearDescription) {
    auto app = create();
    for (const char* file : {"pptx/enc-tika-passtika.pptx", "pptm/enc-oletools-encrypted.pptm",
                             "ppt/enc-tika-passtika.ppt", "ppt/enc-msoffcrypto-rc4cryptoapi.ppt"}) {
        const QString path = corpus(QString::fromLatin1(file));
        // The description names only the file name, not the full path, so it is built from
        // QFileInfo::fileName.
        EXPECT_EQ(descriptionOf([&] { app->open(path); }),
                  QStringLiteral("The presentation \"%1\" is protected by a password.")
                      .arg(QFileInfo(path).fileName()));
    }
    // The helper is still the same, still serving.
    app->open(fixture(QStringLiteral("deck-4x3.pptx")));
    EXPECT_EQ(app->slideCount(), 2);
    app->quit();
}

TEST_F(LibreOfficeCorpusTest, DamagedAndEmptyDecks) {
    auto app = create();
    for (const char* file :
         {"pptx/broken-poi-divino-truncated.pptx", "pptx/broken-mimetype-truncated-4k.pptx"}) {
        EXPECT_TRUE(descriptionOf([&] {
                        app->open(corpus(QString::fromLatin1(file)));
                    }).startsWith(QStringLiteral("LibreOffice could not open")))
            << file;
    }
    // These decks open without error but hold no slides, so slideCount gives 0 and exporting slide
    // 1 fails with the exact message below.
    for (const char* file : {"pptx/pypptx-no-slides.pptx", "pptx/emptyfiles-minimal.pptx"}) {
        SCOPED_TRACE(file);
        app->open(corpus(QString::fromLatin1(file)));
        EXPECT_EQ(app->slideCount(), 0);
        EXPECT_EQ(descriptionOf([&] { app->exportSlide(1); }),
                  QStringLiteral("Slide 1 does not exist; the presentation has 0 slides."));
        app->close();
    }
    app->quit();
}

TEST_F(LibreOfficeCorpusTest, RealDecksWithChartsAndOddSizes) {
    const struct {
        const char* file;
        int slides;
        QSize size;
    } decks[] = {
        {"pptx/tika-various2.pptx", 10, QSize(1280, 720)},
        {"pptx/oxsdk-o12typical.pptx", 14, QSize(960, 720)},
        {"pptx/shapecrawler-20x15in.pptx", 1, QSize(1920, 1440)},
    };
    auto app = create();
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.file);
        app->open(corpus(QString::fromLatin1(deck.file)));
        EXPECT_EQ(app->slideCount(), deck.slides);
        EXPECT_EQ(app->exportSlide(1).size(), deck.size);
        // Checks the last slide as well as the first, with the count cast to qint16 as exportSlide
        // takes it.
        EXPECT_EQ(app->exportSlide(static_cast<qint16>(deck.slides)).size(), deck.size);
        app->close();
    }
    app->quit();
}

}  // namespace
}  // namespace dw

namespace dw {
namespace {

// The profile folder a running helper was given, from its command line.
QString profileOf(qint64 pid) {
    // /proc/<pid>/cmdline holds the arguments separated by NUL bytes. An unreadable entry, such as
    // one for a process that has exited, gives an empty string.
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QByteArray> args = file.readAll().split('\0');
    const qsizetype at = args.indexOf(QByteArrayLiteral("--profile"));
    // The value is the argument after "--profile". If "--profile" is absent or is the last
    // argument, the result is empty.
    return at >= 0 && at + 1 < args.size() ? QFile::decodeName(args[at + 1]) : QString();
}

// LibreOffice runs a graphics self-test at the first start of a version in a profile, half a
// second of every helper's start in a fresh one; the helper's profile says it has run.
TEST(LibreOfficeStartTest, AFreshProfileSkipsTheFirstStartSelfTest) {
    // Uses its own factory rather than the suite's, since this test stands outside the fixture.
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    OfficeAppFactory factory(options);
    auto app = factory.create(kPresentationClassName);
    app->open(fixture(QStringLiteral("deck-4x3.pptx")));
    EXPECT_EQ(app->exportSlide(1).size(), QSize(960, 720));
    const qint64 pid = dynamic_cast<HelperPresentationApp&>(*app).helperPid();
    ASSERT_FALSE(profileOf(pid).isEmpty());
    // The profile is in the helper's own view of the file system, seen through its root.
    const QString profile = QStringLiteral("/proc/%1/root").arg(pid) + profileOf(pid);
    // registrymodifications.xcu shows the profile has been written. The absence of
    // GraphicsRenderTests.log shows the graphics self-test did not run.
    EXPECT_TRUE(QFileInfo::exists(profile + QStringLiteral("/user/registrymodifications.xcu")));
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/user/GraphicsRenderTests.log")));
    app->quit();
}

}  // namespace
}  // namespace dw
