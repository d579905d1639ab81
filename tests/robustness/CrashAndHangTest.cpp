// A helper that crashes on open, crashes on export, or hangs, in the middle of a list of ten
// presentations: it costs that one file, the other nine come out right, the run ends with
// "Done.", and the deadline (two seconds here) is kept.
#include <gtest/gtest.h>

#include <chrono>

#include <QDir>
#include <QFile>

#include "JpegTestSupport.h"
#include "RobustnessSupport.h"
#include "app/run/ConversionRun.h"
#include "helpers/OfficeAppFactory.h"
#include "render/RenderScheduler.h"
#include "support/RunWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

namespace dw::test {
namespace {

using namespace std::chrono_literals;

constexpr int kFiles = 10;
constexpr int kBadFile = 5;  // 0-based: the sixth of ten
constexpr int kSlides = 3;
constexpr auto kDeadline = 2s;

// Slide n of deck i has a colour of its own, so a picture from the wrong deck or slide shows.
QRgb slideColour(int deck, int slide) {
    return qRgb(40 + deck * 20, 200 - slide * 50, (deck * 37 + slide * 71) % 256);
}

class CrashAndHang : public ::testing::Test {
  protected:
    TempFolder src;
    TempFolder out;

    // Runs the ten files with the bad one described by badLine; returns the seconds taken.
    double runList(const QString& mode, const QByteArray& badLine, ScriptedDialogs& dialogs) {
        RunWindow window;
        window.mode = mode;
        window.folder = out.path();
        for (int i = 0; i < kFiles; ++i) {
            QByteArray extra;
            for (int n = 1; n <= kSlides; ++n) {
                extra += "slide " + QByteArray::number(n) + " colour " +
                         QColor(slideColour(i, n)).name().toLatin1() + '\n';
            }
            if (i == kBadFile) {
                extra += badLine + '\n';
            }
            window.list << src.write(QStringLiteral("deck%1.pptx").arg(i),
                                     syntheticDeckText(kSlides, extra, 48, 27));
        }
        OfficeOptions options;
        options.backend = kSyntheticBackend;
        options.helperProgram =
            qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-office-synthetic");
        options.openDeadline = kDeadline;
        options.renderDeadline = kDeadline;
        // Helpers and their profiles are found by the TMPDIR they inherit.
        const TempFolder tmp;
        const std::optional<QByteArray> savedTmp =
            qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        double seconds = 0;
        {
            const auto factory = makePresentationAppFactory(options);
            RenderScheduler scheduler(*factory, RenderSchedulerOptions{1});
            ConversionRun run(dialogs, *factory, scheduler, window, window);
            dialogs.directionAnswers = {std::optional<qint16>(1)};
            const auto start = std::chrono::steady_clock::now();
            run.startSaving();
            EXPECT_TRUE(test::waitFor([&] { return !run.running(); }));
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        EXPECT_TRUE(processesWithEnvironmentEntry(QStringLiteral("TMPDIR"), tmp.path()).isEmpty())
            << "a helper outlived its factory";
        EXPECT_TRUE(entriesBelow(tmp.path()).isEmpty())
            << entriesBelow(tmp.path()).join(QLatin1Char(' ')).toStdString();
        if (savedTmp) {
            qputenv("TMPDIR", *savedTmp);
        } else {
            qunsetenv("TMPDIR");
        }
        return seconds;
    }

    // The good decks' pictures: every slide's own colour, in its place.
    void expectGoodDecks(const QString& mode) {
        for (int i = 0; i < kFiles; ++i) {
            if (i == kBadFile) {
                continue;
            }
            if (mode == kModeEachSlide) {
                for (int n = 1; n <= kSlides; ++n) {
                    const QImage picture =
                        decodeJpeg(out.file(QStringLiteral("deck%1_Slide%2.jpg").arg(i).arg(n)));
                    ASSERT_FALSE(picture.isNull()) << "deck" << i << " slide " << n;
                    EXPECT_LE(maxChannelDifference(picture,
                                                   flatPicture(picture.size(), slideColour(i, n))),
                              12)
                        << "deck" << i << " slide " << n;
                }
            } else {
                const QImage picture = decodeJpeg(out.file(QStringLiteral("deck%1.jpg").arg(i)));
                ASSERT_FALSE(picture.isNull()) << "deck" << i;
                // Slides stacked downwards, each in a band of its own (the layout may put a
                // border between them).
                ASSERT_EQ(picture.width(), 48);
                ASSERT_GE(picture.height(), 27 * kSlides);
                const int band = picture.height() / kSlides;
                for (int n = 1; n <= kSlides; ++n) {
                    const QRgb pixel = picture.pixel(24, band * (n - 1) + band / 2);
                    const QRgb want = slideColour(i, n);
                    EXPECT_LE(std::abs(qRed(pixel) - qRed(want)) +
                                  std::abs(qGreen(pixel) - qGreen(want)) +
                                  std::abs(qBlue(pixel) - qBlue(want)),
                              24)
                        << "deck" << i << " slide " << n;
                }
            }
        }
    }

    static QImage flatPicture(QSize size, QRgb colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

TEST_F(CrashAndHang, EachCostsOneFileAndTheDeadlineIsKept) {
    struct Case {
        const char* what;
        QByteArray line;
        bool waits;  // a hang: the run must wait out the deadline once, and no longer
    };
    const std::vector<Case> cases = {
        {"crash on open", "crash-open", false},
        {"crash on export", "crash-export 2", false},
        {"hang on open", "hang-open", true},
        {"hang on export", "hang-export 2", true},
    };
    for (const QString& mode : {kModeEachSlide, kModeAllSlidesOneImage}) {
        // The time the list takes when every file is sound, to measure the deadline against.
        double baseline = 0;
        {
            ScriptedDialogs dialogs;
            baseline = runList(mode, QByteArray(), dialogs);
            ASSERT_TRUE(dialogs.errors().isEmpty())
                << dialogs.errors().join(QLatin1Char('\n')).toStdString();
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " / " + mode.toStdString());
            ScriptedDialogs dialogs;
            const double seconds = runList(mode, c.line, dialogs);
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
            const QStringList errors = dialogs.errors();
            ASSERT_FALSE(errors.isEmpty());
            expectGoodDecks(mode);
            if (c.waits) {
                EXPECT_TRUE(
                    errors.first().contains(QStringLiteral("did not answer within 2 seconds")))
                    << errors.first().toStdString();
                EXPECT_GE(seconds, 2.0);
                EXPECT_LE(seconds, baseline + 2.0 + 2.0) << "baseline " << baseline;
            } else {
                EXPECT_LE(seconds, baseline + 2.0) << "baseline " << baseline;
            }
            // Only the bad deck's pictures may be missing.
            QStringList names = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
            names = names.filter(QStringLiteral("deck5"));
            EXPECT_LE(names.size(), mode == kModeEachSlide ? kSlides - 1 : 1)
                << names.join(QLatin1Char(' ')).toStdString();
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());
        }
    }
}

}  // namespace
}  // namespace dw::test
