// The helper client against the synthetic helper: the normal sequence, the helper's failure
// descriptions, deadlines, crashes, the pool, and that nothing is left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "report/Failure.h"
#include "support/FailureOf.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace std::chrono_literals;

// Signal 0 only probes the process. ESRCH means no such process, so a zombie that has not yet been
// reaped still counts as present. The pid > 0 test keeps kill from aiming at a process group when
// a pid is 0 or negative.
bool processGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

using test::descriptionOf;
using test::failureOf;
using test::kindOf;

// A failure's words and kind, to compare at once.
std::pair<QString, FailureKind> told(const Failure& failure) {
    return {failure.description(), failure.kind()};
}

class HelperClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Helpers make their profile folders here, so the test can see them go.
        savedTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp_.mkdir(QStringLiteral("tmp")).toUtf8());
    }
    // The saved value is put back, so later tests see the TMPDIR they started with.
    void TearDown() override { qputenv("TMPDIR", savedTmp_); }

    // The synthetic backend is always used. Deadlines default to 10 s only when a test gave none,
    // so the deadline tests can set shorter ones.
    std::unique_ptr<OfficeAppFactory> factory(OfficeOptions options = {}) {
        options.backend = kSyntheticBackend;
        if (!options.openDeadline)
            options.openDeadline = 10s;
        if (!options.renderDeadline)
            options.renderDeadline = 10s;
        return std::make_unique<OfficeAppFactory>(std::move(options));
    }
    // Every deck starts with the synthetic-deck line. The PK file written without it in
    // PassesTheHelpersFailureDescriptionsAndKindsOn is refused as not a presentation.
    QString deck(const QString& name, const QByteArray& body) {
        return temp_.write(name, "synthetic-deck\n" + body);
    }
    // An empty list means every helper's profile folder has been removed.
    QStringList profileFolders() const {
        return QDir(temp_.file(QStringLiteral("tmp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // A dynamic_cast to a reference throws std::bad_cast if the object created is some other
    // PresentationApp, so the test fails loudly instead of reading a wrong type.
    static HelperPresentationApp& helperApp(std::unique_ptr<PresentationApp>& app) {
        return dynamic_cast<HelperPresentationApp&>(*app);
    }

    test::TempFolder temp_;
    QByteArray savedTmp_;
};

TEST_F(HelperClientTest, RunsTheWholeSequenceOfOneFile) {
    // The script declares three slides and gives slide 2 its own size and colour; slide 1 keeps
    // the 1280 × 720 default.
    const QString path = deck(QStringLiteral("talk.pptx"),
                              "slides 3\nslide 2 size 640 480\nslide 2 colour #00ff00\n");
    auto f = factory();
    auto app = f->create(kPresentationClassName);
    EXPECT_EQ(app->defaultProperty(), QStringLiteral("Synthetic Presentation Application"));
    app->setVisible(true);
    app->open(path);
    EXPECT_EQ(app->slideCount(), 3);

    const QImage slide2 = app->exportSlide(2);
    EXPECT_EQ(slide2.size(), QSize(640, 480));
    EXPECT_EQ(slide2.format(), QImage::Format_RGB32);
    // The bottom-right pixel of slide 2 is green, so the colour fills the picture to its far
    // corner.
    EXPECT_EQ(slide2.pixel(639, 479), qRgb(0, 255, 0));
    EXPECT_EQ(helperApp(app).slideSize(1), QSize(1280, 720));
    EXPECT_EQ(app->exportSlide(1).size(), QSize(1280, 720));

    // Slides are numbered from 1: both 0 and 4 fall outside 1 to 3, and both name the count and
    // give NoSuchSlide.
    EXPECT_EQ(descriptionOf([&] { app->exportSlide(4); }),
              QStringLiteral("Slide 4 does not exist; the presentation has 3 slides."));
    EXPECT_EQ(kindOf([&] { app->exportSlide(4); }), FailureKind::NoSuchSlide);
    EXPECT_EQ(descriptionOf([&] { app->exportSlide(0); }),
              QStringLiteral("Slide 0 does not exist; the presentation has 3 slides."));
    EXPECT_EQ(kindOf([&] { app->exportSlide(0); }), FailureKind::NoSuchSlide);
    app->close();
    // After close, calls that need a document fail.
    EXPECT_EQ(descriptionOf([&] { app->slideCount(); }),
              QStringLiteral("No presentation is open."));
    // A second close fails the same way rather than being ignored.
    EXPECT_EQ(descriptionOf([&] { app->close(); }), QStringLiteral("No presentation is open."));
    app->quit();
    // After quit, even open is refused, with its own description.
    EXPECT_EQ(descriptionOf([&] { app->open(path); }),
              QStringLiteral("The presentation application has quit."));
}

TEST_F(HelperClientTest, RendersAtTheSizeAskedForAndTellsHiddenSlides) {
    const QString path =
        deck(QStringLiteral("talk.pptx"), "slides 3\nslide 2 hidden\nslide 3 hidden\n");
    auto f = factory();
    auto app = f->create(kPresentationClassName);
    auto& helper = helperApp(app);
    app->open(path);
    const struct {
        QSize asked;
        QSize given;
    } cases[] = {
        {QSize(0, 0), QSize(1280, 720)},     {QSize(640, 0), QSize(640, 360)},
        {QSize(0, 1080), QSize(1920, 1080)}, {QSize(100, 100), QSize(100, 100)},
        {QSize(3, 0), QSize(3, 2)},
    };
    // A zero side is fitted to the slide's 1280 × 720 shape. 640 wide gives 640 × 720 / 1280 = 360
    // high, and 1080 high gives 1920 wide. 3 wide gives 1.6875 high, and 2 is expected, so the
    // result is rounded, not cut to 1.
    for (const auto& c : cases) {
        const QImage image = helper.exportSlideAtSize(1, c.asked);
        EXPECT_EQ(image.size(), c.given) << c.asked.width() << " x " << c.asked.height();
        // The last pixel of each scaled picture matches the first pixel of the full-size one, so
        // the slide keeps its colour at every size asked for.
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1),
                  app->exportSlide(1).pixel(0, 0));
    }
    // Only the start is compared, since the description goes on after the size.
    EXPECT_TRUE(
        descriptionOf([&] {
            helper.exportSlideAtSize(1, QSize(9000, 9000));
        }).startsWith(QStringLiteral("The picture of slide 1 would be 9000 x 9000 pixels")));
    EXPECT_EQ(kindOf([&] { helper.exportSlideAtSize(1, QSize(9000, 9000)); }),
              FailureKind::PictureTooLarge);
    // The slide number is checked before the size, so a missing slide reports NoSuchSlide even at
    // a size that is allowed.
    EXPECT_EQ(descriptionOf([&] { helper.exportSlideAtSize(4, QSize(10, 0)); }),
              QStringLiteral("Slide 4 does not exist; the presentation has 3 slides."));
    // hiddenSlides belongs to the open deck: the next deck reports none, and with no deck open the
    // call fails.
    EXPECT_EQ(helper.hiddenSlides(), (QList<qint32>{2, 3}));
    app->open(deck(QStringLiteral("plain.pptx"), "slides 2\n"));
    EXPECT_TRUE(helper.hiddenSlides().isEmpty());
    app->close();
    EXPECT_EQ(descriptionOf([&] { helper.hiddenSlides(); }),
              QStringLiteral("No presentation is open."));
}

TEST_F(HelperClientTest, TellsTheFontsOfTheSlidesDrawnWhateverTheDeckNames) {
    // A deck from a stranger: thousands of fonts, and names that would steer a terminal.
    QByteArray body =
        "slides 2\nslide 1 font Calibri = Carlito\n"
        "slide 2 font Evil\x1b]0;owned\x07 = DejaVu Sans, Droid Sans Fallback\n";
    // 3000 more fonts with names of about 160 bytes make slide 2's report too big to be sent
    // whole.
    for (int i = 0; i < 3000; ++i)
        body += "slide 2 font Family " + QByteArray::number(i) + QByteArray(150, 'x') +
                " = DejaVu Sans\n";
    auto app = factory()->create(kPresentationClassName);
    app->open(deck(QStringLiteral("fonts.pptx"), body));
    // Only slide 1 has been drawn so far, so the report holds Calibri alone and none of slide 2's
    // fonts.
    app->exportSlide(1);
    std::optional<DrawnFonts> drawn = app->drawnFonts();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->mappings,
              (std::vector<FontMapping>{{QStringLiteral("Calibri"), {QStringLiteral("Carlito")}}}));

    app->exportSlide(2);
    drawn = app->drawnFonts();
    ASSERT_TRUE(drawn);
    EXPECT_GT(drawn->leftOut, 0) << "a report that does not fit says so";
    // The report is cut, not dropped: more than 100 mappings still arrive, the Evil one among
    // them.
    EXPECT_GT(drawn->mappings.size(), 100u);
    const auto evil =
        std::find_if(drawn->mappings.begin(), drawn->mappings.end(),
                     [](const FontMapping& m) { return m.requested.startsWith(u"Evil"); });
    ASSERT_NE(evil, drawn->mappings.end());
    // The escape and bell characters each come back as U+FFFD, and the rest of the name is kept.
    EXPECT_EQ(evil->requested, QStringLiteral("Evil\uFFFD]0;owned\uFFFD"));
    EXPECT_EQ(evil->used.size(), 2);

    // A deck the helper cannot tell about reports nothing, and its pictures do not suffer.
    app->open(deck(QStringLiteral("blind.pptx"), "fonts-untracked\nfont Calibri = Carlito\n"));
    // For a fonts-untracked deck, drawnFonts gives an empty optional, and exports before and after
    // the call still work.
    EXPECT_FALSE(app->exportSlide(1).isNull());
    EXPECT_FALSE(app->drawnFonts());
    EXPECT_FALSE(app->exportSlide(1).isNull());
    app->quit();
}

TEST_F(HelperClientTest, HelperReportsFactsBesideItsUnchangedName) {
    OfficeOptions options;
    // This one limit shows up twice in the facts below, as the scratch size and as the memory
    // limit.
    options.helperMemoryMB = 512;
    auto f = factory(options);
    auto app = f->create(kPresentationClassName);
    EXPECT_EQ(app->defaultProperty(), QStringLiteral("Synthetic Presentation Application"));
    // How it renders, whether it tells which fonts drew a deck, then its protections: each in
    // force, or why not on this system.
    const QList<std::pair<QString, QString>> inForce{
        {QStringLiteral("render"), QStringLiteral("synthetic")},
        {QStringLiteral("fonts"), QStringLiteral("tracked")},
        {QStringLiteral("no-new-privileges"), QStringLiteral("yes")},
        {QStringLiteral("network"), QStringLiteral("own namespace")},
        {QStringLiteral("mounts"), QStringLiteral("own namespace, read-only")},
        {QStringLiteral("scratch"), QStringLiteral("512 MB, in memory")},
        {QStringLiteral("capabilities"), QStringLiteral("none")},
        {QStringLiteral("filesystem"), QStringLiteral("landlock ABI ")},
        {QStringLiteral("syscalls"), QStringLiteral("seccomp filter")},
        {QStringLiteral("memory"), QStringLiteral("512 MB")},
    };
    const QList<std::pair<QString, QString>> facts = helperApp(app).helperFacts();
    // The counts must match, so a fact added or lost fails here before the values are compared.
    ASSERT_EQ(facts.size(), inForce.size());
    // The facts are compared in order by key. A value must start with the expected text, or with
    // the reason it is not available on this system.
    for (qsizetype i = 0; i < facts.size(); ++i) {
        EXPECT_EQ(facts[i].first, inForce[i].first);
        EXPECT_TRUE(facts[i].second.startsWith(inForce[i].second) ||
                    facts[i].second.startsWith(QStringLiteral("not available, because ")))
            << facts[i].first.toStdString() << ": " << facts[i].second.toStdString();
    }
}

// The helper's words and the kind it gave them, as it decided it.
TEST_F(HelperClientTest, PassesTheHelpersFailureDescriptionsAndKindsOn) {
    auto f = factory();
    auto app = f->create(kPresentationClassName);
    const struct {
        QByteArray body;
        QString description;
        FailureKind kind;
        bool openFails;
    } cases[] = {
        {"fail-open The file is damaged beyond repair.\n",
         QStringLiteral("The file is damaged beyond repair."), FailureKind::Other, true},
        {"fail-open Sealed.\nfail-kind password-protected\n", QStringLiteral("Sealed."),
         FailureKind::PasswordProtected, true},
        {"slides 2\nfail-export 2 Slide two has a broken picture.\n",
         QStringLiteral("Slide two has a broken picture."), FailureKind::Other, false},
        {"slides 2\nfail-kind unreadable\nfail-export 2 Torn.\n", QStringLiteral("Torn."),
         FailureKind::Unreadable, false},
    };
    // Without a fail-kind line the kind is Other; with one, the kind follows that line. One app
    // serves every case, so a failed open or export must leave it usable.
    for (const auto& c : cases) {
        const QString path = deck(QStringLiteral("case.pptx"), c.body);
        if (c.openFails) {
            EXPECT_EQ(descriptionOf([&] { app->open(path); }), c.description);
            EXPECT_EQ(kindOf([&] { app->open(path); }), c.kind) << c.body.constData();
        } else {
            app->open(path);
            EXPECT_EQ(descriptionOf([&] { app->exportSlide(2); }), c.description);
            EXPECT_EQ(kindOf([&] { app->exportSlide(2); }), c.kind) << c.body.constData();
            EXPECT_EQ(app->exportSlide(1).width(), 1280);  // the helper goes on serving
        }
    }
    // PK bytes without the synthetic-deck line give NotAPresentation, with a description that
    // starts with the file's name.
    const QString notADeck = temp_.write(QStringLiteral("real.pptx"), "PK\x03\x04");
    EXPECT_TRUE(descriptionOf([&] {
                    app->open(notADeck);
                }).startsWith(QStringLiteral("The file \"real.pptx\" is not a presentation")));
    EXPECT_EQ(kindOf([&] { app->open(notADeck); }), FailureKind::NotAPresentation);
    // A missing file is named by its full path and counts as Unreadable.
    const QString missing = temp_.file(QStringLiteral("gone.pptx"));
    EXPECT_EQ(descriptionOf([&] { app->open(missing); }),
              QStringLiteral("The file \"%1\" could not be found.").arg(missing));
    EXPECT_EQ(kindOf([&] { app->open(missing); }), FailureKind::Unreadable);
    // A named pipe is said to be one, and never read: the helper would wait for a writer.
    const QString fifo = temp_.file(QStringLiteral("x.pptx"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(
        descriptionOf([&] { app->open(fifo); }),
        QStringLiteral("The file \"%1\" could not be opened: it is a named pipe, not a regular "
                       "file.")
            .arg(fifo));
    // After every refusal above, a proper deck still opens in the same object.
    app->open(deck(QStringLiteral("after.pptx"), "slides 1\n"));
    EXPECT_EQ(app->slideCount(), 1);
}

// Slides asked for ahead (prepareSlide): each reply goes to its own request, a reply nobody
// asked for after all is dropped before the next request, and a helper that dies with
// requests sent ahead is reported by the request at hand.
TEST_F(HelperClientTest, SlidesSentAheadGetTheirOwnRepliesOrAreDropped) {
    const QString path = deck(QStringLiteral("ahead.pptx"),
                              "slides 4\nslide 1 colour #ff0000\nslide 2 colour #00ff00\n"
                              "slide 3 colour #0000ff\nslide 4 size 320 200\ncrash-export 4\n");
    auto f = factory();
    auto app = f->create(kPresentationClassName);
    app->open(path);
    app->prepareSlide(1, QSize());
    app->prepareSlide(2, QSize());
    app->prepareSlide(2, QSize());  // once is enough
    // Replies for slides 1 and 2 are both pending, yet the export of slide 1 gets red, its own
    // reply.
    EXPECT_EQ(app->exportSlide(1).pixel(0, 0), qRgb(255, 0, 0));
    app->prepareSlide(3, QSize(64, 0));
    // Slide 2 gets green even though slide 3 was sent ahead after it, at 64 wide.
    EXPECT_EQ(app->exportSlide(2).pixel(0, 0), qRgb(0, 255, 0));
    // Slide 3 at another size than sent ahead: that reply is dropped, this one asked anew.
    const QImage three = app->exportSlideAtSize(3, QSize(128, 72));
    EXPECT_EQ(three.size(), QSize(128, 72));
    EXPECT_EQ(three.pixel(0, 0), qRgb(0, 0, 255));
    app->prepareSlide(1, QSize());
    EXPECT_EQ(app->slideCount(), 4);  // not the picture sent ahead
    app->prepareSlide(2, QSize());
    app->prepareSlide(4, QSize());  // the helper dies drawing it
    // Slide 2's reply comes before the helper dies on slide 4, so it is still read. The crash
    // shows only at slide 4, which also closes the presentation.
    EXPECT_EQ(app->exportSlide(2).pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(descriptionOf([&] { app->exportSlide(4); }), stoppedDescription());
    EXPECT_FALSE(app->hasPresentation());
    // Died before the next request could even be sent ahead: reported at once, not after
    // waiting for a reply that cannot come.
    app->open(path);
    // The reopen runs on a fresh helper, and that helper dies on the slide 4 sent ahead.
    app->prepareSlide(4, QSize());
    const pid_t pid = helperApp(app).helperPid();
    // Ended (a zombie until the client reaps it).
    auto ended = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        // The process name in parentheses may itself hold ')', so the last one is taken, and the
        // state letter comes after ") ". A missing file means the process has already been reaped.
        const qsizetype close = text.lastIndexOf(')');
        return close < 0 || text.mid(close + 2, 1) == "Z";
    };
    // The loop waits at most 500 × 10 ms, five seconds.
    for (int i = 0; i < 500 && !ended(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(ended());
    // This request goes out after the helper has died, so the export below must report at once
    // instead of waiting out the deadline.
    app->prepareSlide(3, QSize());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(descriptionOf([&] { app->exportSlide(4); }), stoppedDescription());
    EXPECT_LT(timer.elapsed(), 5000);  // the render deadline is 10 s
    app->open(path);
    // Open again starts yet another helper, which draws slide 3 blue.
    EXPECT_EQ(app->exportSlide(3).pixel(0, 0), qRgb(0, 0, 255));
    app->prepareSlide(1, QSize());
    app->close();  // the reply sent ahead is dropped, the helper goes back clean
    app->quit();
    // A new object from the same factory must still open and draw after the reply sent ahead was
    // dropped at close.
    auto again = f->create(kPresentationClassName);
    again->open(path);
    EXPECT_EQ(again->exportSlide(1).pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(HelperClientTest, KillsAHelperThatMissesItsDeadlineAndStartsAFreshOne) {
    OfficeOptions options;
    options.openDeadline = 400ms;
    options.renderDeadline = 300ms;
    // A start on a loaded machine may take longer than the open's deadline under test.
    options.startDeadline = 30s;
    auto f = factory(options);
    const QString hangOpen = deck(QStringLiteral("hang.pptx"), "hang-open\n");
    const QString hangExport = deck(QStringLiteral("hang2.pptx"), "slides 2\nhang-export 2\n");

    auto app = f->create(kPresentationClassName);
    const pid_t first = helperApp(app).helperPid();
    // The 400 ms deadline is shown as 0.4 seconds. The helper is killed, not left hanging, and the
    // object drops its presentation.
    EXPECT_EQ(
        told(failureOf([&] { app->open(hangOpen); })),
        std::pair(QStringLiteral("The presentation application did not answer within 0.4 seconds."),
                  FailureKind::TimedOut));
    EXPECT_TRUE(processGone(first));
    EXPECT_EQ(descriptionOf([&] { app->slideCount(); }),
              QStringLiteral("No presentation is open."));

    // The same object carries on with a fresh helper, as the next file would.
    app->open(hangExport);
    const pid_t second = helperApp(app).helperPid();
    // The same object has started a new helper for the next open.
    EXPECT_NE(second, first);
    EXPECT_EQ(app->exportSlide(1).width(), 1280);
    // The 300 ms render deadline is shown as 0.3 seconds, and this helper is killed in turn.
    EXPECT_EQ(descriptionOf([&] { app->exportSlide(2); }),
              QStringLiteral("The presentation application did not answer within 0.3 seconds."));
    EXPECT_TRUE(processGone(second));
    app->quit();
    // The killed helpers' profile folders are gone as well.
    EXPECT_TRUE(profileFolders().isEmpty())
        << profileFolders().join(QLatin1Char(' ')).toStdString();
}

TEST_F(HelperClientTest, ReportsAHelperThatDiesAndRecoversForTheNextFile) {
    auto f = factory();
    const QString crashOpen = deck(QStringLiteral("c1.pptx"), "crash-open\n");
    const QString crashExport = deck(QStringLiteral("c2.pptx"), "slides 3\ncrash-export 2\n");
    const QString good = deck(QStringLiteral("good.pptx"), "slides 1\n");

    auto app = f->create(kPresentationClassName);
    // A crash during open is reported as HelperLost with this description.
    EXPECT_EQ(told(failureOf([&] { app->open(crashOpen); })),
              std::pair(QStringLiteral("The presentation application stopped unexpectedly."),
                        FailureKind::HelperLost));
    app->quit();

    app = f->create(kPresentationClassName);
    app->open(crashExport);
    EXPECT_EQ(descriptionOf([&] { app->exportSlide(2); }),
              QStringLiteral("The presentation application stopped unexpectedly."));
    // After a crash the presentation counts as closed: slide 3 is not tried again on a new helper.
    EXPECT_EQ(descriptionOf([&] { app->exportSlide(3); }),
              QStringLiteral("No presentation is open."));
    app->quit();

    app = f->create(kPresentationClassName);
    app->open(good);
    EXPECT_EQ(app->slideCount(), 1);
    app->quit();
    // Only the helper of the good file is kept idle; neither helper that crashed is pooled.
    EXPECT_EQ(f->pool().idlePids().size(), 1u);
}

TEST_F(HelperClientTest, EndsAHelperPastItsMemoryLimitAndRecoversForTheNextFile) {
    OfficeOptions options;
    options.helperMemoryMB = 256;
    auto f = factory(options);
    // The bomb asks for 400 MB on slide 2, over the 256 MB limit. The heavy deck asks for 160 MB,
    // within the limit but above half of it, 128 MB.
    const QString bomb = deck(QStringLiteral("bomb.pptx"), "slides 3\nallocate-export 2 400\n");
    const QString heavy = deck(QStringLiteral("heavy.pptx"), "allocate-open 160\n");
    const QString good = deck(QStringLiteral("good.pptx"), "slides 1\n");
    const QString tooMuch = memoryDescription(256);
    EXPECT_EQ(tooMuch, QStringLiteral("The presentation needs more memory than allowed (256 MB)."));

    auto app = f->create(kPresentationClassName);
    // The memory fact comes last and carries the limit set by helperMemoryMB.
    EXPECT_EQ(helperApp(app).helperFacts().constLast(),
              std::pair(QStringLiteral("memory"), QStringLiteral("256 MB")));
    const pid_t first = helperApp(app).helperPid();
    app->open(bomb);
    EXPECT_EQ(app->exportSlide(1).width(), 1280);
    // The memory failure has its own kind, and the helper that went past the limit is ended.
    EXPECT_EQ(told(failureOf([&] { app->exportSlide(2); })),
              std::pair(tooMuch, FailureKind::TooMuchMemory));
    EXPECT_TRUE(processGone(first));
    EXPECT_EQ(descriptionOf([&] { app->slideCount(); }),
              QStringLiteral("No presentation is open."));
    app->open(good);
    // The same object serves the next file with a new helper.
    EXPECT_NE(helperApp(app).helperPid(), first);
    EXPECT_EQ(app->slideCount(), 1);
    app->quit();
    ASSERT_EQ(f->pool().idlePids().size(), 1u);

    // Within the limit but holding more than half of it: ended when handed back, so that the
    // next file starts in a helper of its own size.
    app = f->create(kPresentationClassName);
    app->open(heavy);
    const pid_t heavyHelper = helperApp(app).helperPid();
    EXPECT_EQ(app->slideCount(), 1);
    app->quit();
    EXPECT_TRUE(f->pool().idlePids().empty());
    EXPECT_TRUE(processGone(heavyHelper));

    app = f->create(kPresentationClassName);
    // Going past the limit during open gives the same description as during an export.
    EXPECT_EQ(
        descriptionOf([&] { app->open(deck(QStringLiteral("o.pptx"), "allocate-open 400\n")); }),
        tooMuch);
    app->quit();
    EXPECT_TRUE(profileFolders().isEmpty());
}

TEST_F(HelperClientTest, PoolReusesAWarmHelperAndRecyclesIt) {
    OfficeOptions options;
    // A helper that has opened 2 documents is ended when it is handed back.
    options.recycleAfter = 2;
    auto f = factory(options);
    const QString path = deck(QStringLiteral("d.pptx"), "slides 1\n");
    std::vector<pid_t> pids;
    for (int i = 0; i < 3; ++i) {
        auto app = f->create(kPresentationClassName);
        pids.push_back(helperApp(app).helperPid());
        app->open(path);
        app->quit();  // closes the open document and hands the helper back
    }
    // The first two rounds share one helper. After its second document that helper is ended, so
    // round three starts another.
    EXPECT_EQ(pids[0], pids[1]);
    EXPECT_NE(pids[1], pids[2]);
    EXPECT_TRUE(processGone(pids[0]));
    // The pool holds only the third helper.
    EXPECT_EQ(f->pool().idlePids(), std::vector<pid_t>{pids[2]});

    // The third helper has opened one document; dropped without quit, with a second document
    // open, the object closes it and the pool recycles the helper.
    {
        auto app = f->create(kPresentationClassName);
        EXPECT_EQ(helperApp(app).helperPid(), pids[2]);
        app->open(path);
    }
    EXPECT_TRUE(f->pool().idlePids().empty());
    EXPECT_TRUE(processGone(pids[2]));
}

TEST_F(HelperClientTest, AWarmHelperWithoutWorkForItsTimeIsEndedAndStartedAgainWhenWanted) {
    OfficeOptions options;
    // maxIdle 2 lets the pool keep both helpers, and idleFor 300 ms then ends them.
    options.maxIdle = 2;
    options.idleFor = 300ms;
    auto f = factory(options);
    const QString path = deck(QStringLiteral("d.pptx"), "slides 1\n");
    std::vector<pid_t> pids;
    {
        auto first = f->create(kPresentationClassName);
        auto second = f->create(kPresentationClassName);
        // Both objects exist before either quits, so they hold two distinct helpers.
        for (auto* app : {&first, &second}) {
            pids.push_back(helperApp(*app).helperPid());
            (*app)->open(path);
            (*app)->quit();
        }
    }
    EXPECT_EQ(f->pool().idlePids().size(), 2u);
    const auto ended = [&] {
        return f->pool().idlePids().empty() && processGone(pids[0]) && processGone(pids[1]) &&
               profileFolders().isEmpty();
    };
    // The loop waits up to 250 × 20 ms = 5 s, far past the 300 ms idle time.
    for (int i = 0; i < 250 && !ended(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(f->pool().idlePids().empty()) << "idle helpers are kept";
    for (const pid_t pid : pids)
        EXPECT_TRUE(processGone(pid));
    EXPECT_TRUE(profileFolders().isEmpty());

    auto again = f->create(kPresentationClassName);
    again->open(path);
    EXPECT_EQ(again->slideCount(), 1);
    // A create after that must start a new helper, not hand back either ended one.
    EXPECT_NE(helperApp(again).helperPid(), pids[0]);
    EXPECT_NE(helperApp(again).helperPid(), pids[1]);
}

TEST_F(HelperClientTest, ObjectDroppedWithoutQuitStillHandsItsHelperBack) {
    auto f = factory();
    pid_t pid = -1;
    {
        auto app = f->create(kPresentationClassName);
        pid = helperApp(app).helperPid();
        app->open(deck(QStringLiteral("d.pptx"), "slides 1\n"));
    }
    // Destroying the object without quit still hands its helper to the pool.
    EXPECT_EQ(f->pool().idlePids(), std::vector<pid_t>{pid});
    auto again = f->create(kPresentationClassName);
    // The document the dropped object had open was closed before its helper was handed back.
    EXPECT_EQ(descriptionOf([&] { again->slideCount(); }),
              QStringLiteral("No presentation is open."));
}

TEST_F(HelperClientTest, LeavesNoHelperAndNoProfileBehind) {
    const QString path = deck(QStringLiteral("d.pptx"), "slides 2\n");
    std::vector<pid_t> pids;
    {
        OfficeOptions options;
        options.maxIdle = 2;
        auto f = factory(options);
        auto a = f->create(kPresentationClassName);
        auto b = f->create(kPresentationClassName);
        a->open(path);
        b->open(path);
        pids = {helperApp(a).helperPid(), helperApp(b).helperPid()};
        // One profile folder for each running helper.
        EXPECT_EQ(profileFolders().size(), 2);
        // The factory goes first; the objects still hold their helpers.
        f.reset();
        // The object keeps working with its helper after the factory is gone.
        EXPECT_EQ(b->exportSlide(2).width(), 1280);
    }
    // Once the objects go too, both helpers end and their profiles are removed.
    EXPECT_TRUE(processGone(pids[0]));
    EXPECT_TRUE(processGone(pids[1]));
    EXPECT_TRUE(profileFolders().isEmpty());
}

TEST_F(HelperClientTest, ThreadsRunTheirOwnFactoriesSideBySide) {
    const QString path = deck(QStringLiteral("d.pptx"), "slides 4\n");
    // Atomic because three threads count at once.
    std::atomic<int> slides = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own factory and so its own pool; they share only the deck and
            // the counter.
            auto f = factory(OfficeOptions());
            for (int file = 0; file < 2; ++file) {
                auto app = f->create(kPresentationClassName);
                app->open(path);
                for (qint16 i = 1; i <= app->slideCount(); ++i) {
                    if (app->exportSlide(i).width() == 1280)
                        ++slides;
                }
                app->quit();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // 3 threads × 2 files × 4 slides = 24, each slide at the default 1280 width.
    EXPECT_EQ(slides.load(), 3 * 2 * 4);
    EXPECT_TRUE(profileFolders().isEmpty());
}

TEST_F(HelperClientTest, CreateFailsClearlyWhenNoApplicationCanBeHad) {
    OfficeOptions missing;
    // The helper program named here does not exist, so create must fail with a description that
    // says the application could not be started.
    missing.helperProgram = temp_.file(QStringLiteral("no-such-helper"));
    EXPECT_TRUE(descriptionOf([&] {
                    factory(missing)->create(kPresentationClassName);
                }).startsWith(QStringLiteral("The presentation application could not be started")));

    OfficeOptions unknown;
    unknown.backend = QStringLiteral("keynote");
    // The factory is built directly rather than through factory(), which would put the synthetic
    // backend back in place of the unknown one.
    EXPECT_EQ(descriptionOf([&] { OfficeAppFactory(unknown).create(kPresentationClassName); }),
              QStringLiteral("The presentation backend \"keynote\" is not known."));
    // Only kPresentationClassName is served; any other class is named in the failure.
    EXPECT_EQ(descriptionOf([&] { factory()->create(QStringLiteral("Word.Application")); }),
              QStringLiteral("The application class \"Word.Application\" is not available."));
    // None of these failed starts leaves a profile folder behind.
    EXPECT_TRUE(profileFolders().isEmpty());
}

TEST_F(HelperClientTest, BackendAndHelperComeFromTheEnvironmentUnlessGiven) {
    // The backend is given here as "Synthetic", and the render timeout as a decimal number of
    // seconds.
    qputenv("DW_OFFICE_BACKEND", "Synthetic");
    qputenv("DW_OFFICE_RENDER_TIMEOUT", "2.5");
    const OfficeOptions fromEnvironment = resolveOfficeOptions({});
    OfficeOptions given;
    given.backend = kLibreOfficeBackend;
    const OfficeOptions explicitly = resolveOfficeOptions(given);
    // The variables are unset right after resolving, so no later test resolves its options with
    // them.
    qunsetenv("DW_OFFICE_BACKEND");
    qunsetenv("DW_OFFICE_RENDER_TIMEOUT");

    EXPECT_EQ(fromEnvironment.backend, kSyntheticBackend);
    EXPECT_TRUE(
        fromEnvironment.helperProgram.endsWith(QStringLiteral("/dapplewick-office-synthetic")));
    // 2.5 s becomes 2500 ms, and the open deadline, which no variable here sets, comes out as 120
    // s.
    EXPECT_EQ(*fromEnvironment.renderDeadline, 2500ms);
    EXPECT_EQ(*fromEnvironment.openDeadline, 120s);
    // A backend given explicitly wins over DW_OFFICE_BACKEND, and the helper program follows the
    // backend.
    EXPECT_EQ(explicitly.backend, kLibreOfficeBackend);
    EXPECT_TRUE(explicitly.helperProgram.endsWith(QStringLiteral("/dapplewick-office")));
}

}  // namespace
}  // namespace dw
