// The LibreOffice helper's two render paths, side by side: the fast path (in memory, the
// default) and the fallback (LibreOfficeKit's file export, forced by DW_OFFICE_RENDER_PATH),
// their pixels and sizes, and what the helper does around them: sizes asked for, hidden
// slides, decks without slides, no lock files.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "JpegTestSupport.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "support/FailureOf.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using test::descriptionOf;

QString fixture(const QString& name) {
    return QDir(QStringLiteral(DW_FIXTURES_DIR)).filePath(name);
}

QString corpus(const QString& relative) {
    QString root = qEnvironmentVariable("DW_CORPUS");
    if (root.isEmpty())
        root = QStringLiteral(DW_FIXTURES_DIR "/../../../shared/corpus");
    return QDir(root).filePath(relative);
}

QString factValue(HelperPresentationApp& app, const QString& key) {
    for (const auto& [k, v] : app.helperFacts()) {
        if (k == key)
            return v;
    }
    return {};
}

// The same pixels, whichever format each picture came in (the fast path's B, G, R rows, the
// fallback's decoded PNG).
bool samePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// One helper on each path for the whole suite: the environment variable only counts when a
// helper starts, so each keeps the one it was started with.
class RenderPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef DW_TEST_FAST_PATH
        GTEST_SKIP() << "built without the LibreOffice SDK: the helper has no fast path";
#endif
    }
    static void SetUpTestSuite() {
        OfficeOptions options;
        options.backend = kLibreOfficeBackend;
        options.recycleAfter = 1000;
        factory_ = new OfficeAppFactory(options);
        fast_ = factory_->create(kPresentationClassName).release();
        qputenv("DW_OFFICE_RENDER_PATH", "fallback");
        fallback_ = factory_->create(kPresentationClassName).release();
        qunsetenv("DW_OFFICE_RENDER_PATH");
    }
    static void TearDownTestSuite() {
        delete fast_;
        delete fallback_;
        delete factory_;
    }
    static HelperPresentationApp& fast() {
        return dynamic_cast<HelperPresentationApp&>(*fast_);
    }
    static HelperPresentationApp& fallback() {
        return dynamic_cast<HelperPresentationApp&>(*fallback_);
    }

    static inline OfficeAppFactory* factory_ = nullptr;
    static inline PresentationApp* fast_ = nullptr;
    static inline PresentationApp* fallback_ = nullptr;
};

TEST_F(RenderPathTest, FastPathByDefaultFallbackWhenForced) {
    EXPECT_EQ(fast().defaultProperty(), QStringLiteral("LibreOffice"));
    EXPECT_EQ(factValue(fast(), QStringLiteral("render")), QStringLiteral("fast"));
    EXPECT_EQ(fallback().defaultProperty(), QStringLiteral("LibreOffice"));
    EXPECT_EQ(factValue(fallback(), QStringLiteral("render")), QStringLiteral("fallback"));
    EXPECT_EQ(factValue(fallback(), QStringLiteral("render-fallback-reason")),
              QStringLiteral("DW_OFFICE_RENDER_PATH=fallback"));
    for (HelperPresentationApp* app : {&fast(), &fallback()}) {
        app->open(fixture(QStringLiteral("deck-4x3.pptx")));
        ASSERT_EQ(app->slideCount(), 2);
        const QImage slide2 = app->exportSlide(2);
        EXPECT_EQ(slide2.size(), QSize(960, 720));
        EXPECT_EQ(slide2.pixel(5, 5), qRgb(0x27, 0xae, 0x60));
        app->close();
    }
}

TEST_F(RenderPathTest, BothPathsDrawTheSamePixelsAtTheSameSize) {
    QStringList decks;
    for (const char* base : {"deck-16x9", "deck-4x3"}) {
        for (const char* form : {"fodp", "odp", "pptx", "ppt"})
            decks << fixture(QStringLiteral("%1.%2").arg(QLatin1String(base), QLatin1String(form)));
    }
    decks << fixture(QStringLiteral("deck-fractional.fodp"))
          << fixture(QStringLiteral("deck-big.fodp"));
    // Real decks: charts, tables, pictures, gradients, text of every kind, odd sizes, and a
    // title in custom geometry that a deck loaded without a view draws 5 pixels off. The
    // fallback loads through LibreOfficeKit, as the fast path did before it loaded decks
    // itself: the same pixels here are the same pictures as then.
    for (const char* file :
         {"pptx/tika-various2.pptx", "pptx/oxsdk-o12typical.pptx", "pptx/pypptx-shapes-mixed.pptx",
          "ppt/poi-41246-1.ppt", "odp/tika-odf13-16x9.odp", "pptx/shapecrawler-20x15in.pptx",
          "otp/odftk-template.otp", "pptx/poi-customgeo-48.pptx"}) {
        if (QFileInfo::exists(corpus(QString::fromLatin1(file))))
            decks << corpus(QString::fromLatin1(file));
    }
    for (const QString& deck : decks) {
        SCOPED_TRACE(QFileInfo(deck).fileName().toStdString());
        fast().open(deck);
        fallback().open(deck);
        const qint32 count = fast().slideCount();
        ASSERT_EQ(fallback().slideCount(), count);
        for (qint16 n = 1; n <= std::min(count, 3); ++n) {
            const QImage a = fast().exportSlide(n);
            const QImage b = fallback().exportSlide(n);
            ASSERT_EQ(a.size(), b.size()) << "slide " << n;
            EXPECT_EQ(fast().slideSize(n), a.size());
            EXPECT_EQ(fallback().slideSize(n), b.size());
            EXPECT_TRUE(samePixels(a, b))
                << "slide " << n << ": PSNR " << test::psnr(a, b) << " dB";
        }
        fast().close();
        fallback().close();
    }
}

TEST_F(RenderPathTest, SizesComeFromThePageNotCappedNorCut) {
    const struct {
        const char* file;
        QSize size;
    } cases[] = {
        // 27.01 x 15.2 cm: 1020.85 x 574.49 pixels; the whole pixel is kept.
        {"deck-fractional.fodp", QSize(1021, 574)},
        // 26.67 x 15 in, beyond the 2048 pixels an export is capped at by default.
        {"deck-big.fodp", QSize(2560, 1440)},
    };
    for (HelperPresentationApp* app : {&fast(), &fallback()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            app->open(fixture(QString::fromLatin1(c.file)));
            EXPECT_EQ(app->slideSize(1), c.size);
            EXPECT_EQ(app->exportSlide(1).size(), c.size);
            app->close();
        }
    }
}

TEST_F(RenderPathTest, PictureOfASlideDoesNotDependOnTheSlidesBeforeIt) {
    QStringList decks{fixture(QStringLiteral("deck-16x9.pptx"))};
    // The fifth slide's title shrinks to fit otherwise when the file export has drawn slides
    // 1 to 4 before it in the same view (19 dB apart): the fast path always gives the picture
    // of the slide drawn alone, the one the file export gives when it draws nothing before.
    const QString salesTemplate = corpus(QStringLiteral("potx/oxsdk-salesproppres.potx"));
    if (QFileInfo::exists(salesTemplate))
        decks << salesTemplate;
    for (const QString& deck : decks) {
        SCOPED_TRACE(QFileInfo(deck).fileName().toStdString());
        fast().open(deck);
        fallback().open(deck);
        const qint16 last = static_cast<qint16>(std::min(fast().slideCount(), 5));
        const QImage alone = fast().exportSlide(last);
        EXPECT_TRUE(samePixels(fallback().exportSlide(last), alone));
        fast().close();
        fallback().close();
        fast().open(deck);
        for (qint16 n = 1; n < last; ++n)
            fast().exportSlide(n);
        EXPECT_TRUE(fast().exportSlide(last) == alone);
        fast().close();
    }
}

TEST_F(RenderPathTest, RendersAtASizeAskedForAndTellsHiddenSlides) {
    for (const char* form : {"fodp", "odp", "pptx", "ppt"}) {
        SCOPED_TRACE(form);
        fast().open(fixture(QStringLiteral("deck-16x9.%1").arg(QLatin1String(form))));
        EXPECT_EQ(fast().hiddenSlides(), QList<qint32>{2});
        EXPECT_EQ(fast().exportSlideAtSize(1, QSize(2116, 0)).size(), QSize(2116, 1190));
        EXPECT_EQ(fast().exportSlideAtSize(3, QSize(0, 300)).size(), QSize(533, 300));
        const QImage exact = fast().exportSlideAtSize(1, QSize(400, 400));
        EXPECT_EQ(exact.size(), QSize(400, 400));
        EXPECT_EQ(exact.pixel(2, 200), qRgb(0xc0, 0x39, 0x2b));  // drawn, not scaled after
        fast().close();
    }
    fallback().open(fixture(QStringLiteral("deck-16x9.odp")));
    EXPECT_EQ(fallback().exportSlideAtSize(1, QSize(2116, 0)).size(), QSize(2116, 1190));
    EXPECT_TRUE(descriptionOf([] {
                    fallback().hiddenSlides();
                }).startsWith(QStringLiteral("Which slides are hidden cannot be told")));
    fallback().close();
}

TEST_F(RenderPathTest, DecksWithoutSlidesCountNoneAndEmptyFilesDoNotOpen) {
    test::TempFolder temp;
    for (HelperPresentationApp* app : {&fast(), &fallback()}) {
        for (const char* file : {"deck-no-slides.fodp", "deck-no-slides.odp"}) {
            SCOPED_TRACE(file);
            app->open(fixture(QString::fromLatin1(file)));
            EXPECT_EQ(app->slideCount(), 0);
            app->close();
        }
        for (const char* name : {"empty.pptx", "empty.odp", "empty.ppt"}) {
            const QString path = temp.write(QString::fromLatin1(name));
            EXPECT_EQ(
                descriptionOf([&] { app->open(path); }),
                QStringLiteral("LibreOffice could not open \"%1\"; the file may be damaged or "
                               "in a format it does not read.")
                    .arg(QString::fromLatin1(name)));
        }
    }
}

// Decks the fast path refuses, each at once (within the open deadline, which a helper waiting
// for a password would run into), in the words the helper has always used, and the helper
// goes on serving.
TEST(LibreOfficeFastPathFailuresTest, EachFailsAtOnceWithItsOwnDescription) {
#ifndef DW_TEST_FAST_PATH
    GTEST_SKIP() << "built without the LibreOffice SDK: the helper has no fast path";
#endif
    test::TempFolder temp;
    QFile whole(fixture(QStringLiteral("deck-4x3.pptx")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString truncated = temp.write(QStringLiteral("cut.pptx"), bytes.left(bytes.size() / 2));
    // A flat OpenDocument file of the kind given, with one paragraph or one page.
    auto flatDocument = [&](const QString& name, const char* kind, const char* body) {
        return temp.write(
            name,
            QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<office:document "
                              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                              "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                              "office:version=\"1.2\" office:mimetype=\"application/"
                              "vnd.oasis.opendocument.") +
                kind + "\"><office:body>" + body + "</office:body></office:document>\n");
    };
    // Writer is not part of what the helper needs, so a text document does not even load.
    const QString text = flatDocument(QStringLiteral("letter.fodt"), "text",
                                      "<office:text><text:p>Dear reader,</text:p></office:text>");
    const QString drawing =
        flatDocument(QStringLiteral("plan.fodg"), "graphics",
                     "<office:drawing><draw:page draw:name=\"1\"/></office:drawing>");
    const QString protectedDeck = corpus(QStringLiteral("pptx/enc-tika-passtika.pptx"));
    const QString noSlides = fixture(QStringLiteral("deck-no-slides.odp"));

    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.openDeadline = std::chrono::seconds(30);
    options.renderDeadline = std::chrono::seconds(30);
    OfficeAppFactory factory(options);
    auto app = factory.create(kPresentationClassName);
    ASSERT_EQ(factValue(dynamic_cast<HelperPresentationApp&>(*app), QStringLiteral("render")),
              QStringLiteral("fast"));
    // Words a user can act on, exactly (what LibreOffice said is only the detail), and the
    // kind of each.
    using Told = std::pair<QString, FailureKind>;
    const struct {
        const char* what;
        QString deck;
        Told told;
        Told orElse;  // where what the machine has installed decides
    } cases[] = {
        {"password",
         protectedDeck,
         {QStringLiteral("The presentation \"enc-tika-passtika.pptx\" is protected by a password."),
          FailureKind::PasswordProtected},
         {}},
        {"truncated zip",
         truncated,
         {QStringLiteral("LibreOffice could not open \"cut.pptx\"; the file may be damaged or in "
                         "a format it does not read."),
          FailureKind::Unreadable},
         {}},
        {"no slides",
         noSlides,
         {QStringLiteral("Slide 1 does not exist; the presentation has 0 slides."),
          FailureKind::NoSuchSlide},
         {}},
        // Without Writer installed a text document does not even load; with it, it loads
        // and is refused for what it is.
        {"text document",
         text,
         {QStringLiteral("LibreOffice could not open \"letter.fodt\"; the file may be damaged or "
                         "in a format it does not read."),
          FailureKind::Unreadable},
         {QStringLiteral("The file \"letter.fodt\" is not a presentation."),
          FailureKind::NotAPresentation}},
        {"drawing",
         drawing,
         {QStringLiteral("The file \"plan.fodg\" is not a presentation."),
          FailureKind::NotAPresentation},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!QFileInfo::exists(c.deck)) {
            std::printf("skipped: %s is not there (set DW_CORPUS)\n", qPrintable(c.deck));
            continue;
        }
        const Failure failure = test::failureOf([&] {
            app->open(c.deck);
            app->exportSlide(1);
        });
        const Told told{failure.description(), failure.kind()};
        EXPECT_TRUE(told == c.told || (!c.orElse.first.isEmpty() && told == c.orElse))
            << told.first.toStdString() << " (" << failureKindName(told.second) << ")";
        if (app->hasPresentation())
            app->close();
        app->open(fixture(QStringLiteral("deck-4x3.odp")));
        EXPECT_EQ(app->exportSlide(2).size(), QSize(960, 720));
        app->close();
    }
}

TEST(LibreOfficeFallbackTest, AHelperWithoutItsFastModuleFallsBackAndSaysWhy) {
#ifndef DW_TEST_FAST_PATH
    GTEST_SKIP() << "built without the LibreOffice SDK: the helper has no fast path module";
#endif
    // The helper alone, without dapplewick-office-fast.so beside it.
    test::TempFolder temp;
    const QString helper = temp.file(QStringLiteral("dapplewick-office"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DW_TEST_BIN_DIR "/dapplewick-office"), helper));
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.helperProgram = helper;
    OfficeAppFactory factory(options);
    auto app = factory.create(kPresentationClassName);
    auto& lone = dynamic_cast<HelperPresentationApp&>(*app);
    EXPECT_EQ(factValue(lone, QStringLiteral("render")), QStringLiteral("fallback"));
    EXPECT_TRUE(factValue(lone, QStringLiteral("render-fallback-reason"))
                    .startsWith(QStringLiteral("the fast path module did not load")));
    app->open(fixture(QStringLiteral("deck-4x3.odp")));
    EXPECT_EQ(app->exportSlide(1).size(), QSize(960, 720));
}

TEST(LibreOfficeLockFileTest, NoLockFileBesideTheDeckEvenWhenTheHelperIsKilled) {
    test::TempFolder temp;
    QFile::copy(fixture(QStringLiteral("deck-4x3.odp")), temp.file(QStringLiteral("talk.odp")));
    QFile::copy(fixture(QStringLiteral("deck-16x9.pptx")), temp.file(QStringLiteral("b.pptx")));
    const QStringList decks{QStringLiteral("b.pptx"), QStringLiteral("talk.odp")};
    auto listing = [&] {
        return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    OfficeAppFactory factory(options);
    for (const QString& deck : decks) {
        auto app = factory.create(kPresentationClassName);
        app->open(temp.file(deck));
        EXPECT_EQ(listing(), decks);
        app->exportSlide(1);
        EXPECT_EQ(listing(), decks);
        // Killed with the deck open: nothing of it may stay behind.
        const pid_t pid = dynamic_cast<HelperPresentationApp&>(*app).helperPid();
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        EXPECT_EQ(descriptionOf([&] { app->exportSlide(2); }), stoppedDescription());
        EXPECT_EQ(listing(), decks);
    }
}

}  // namespace
}  // namespace dw
