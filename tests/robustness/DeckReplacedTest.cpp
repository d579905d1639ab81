// A deck replaced while dapplewick-cli converts it, with one helper and with two: another deck
// renamed over it, or copied over it in place, a few slides in, and a slide further on that
// kills its helper so that a fresh one must open the deck again after the change. Every
// picture is of the deck as the run first read it, never of the other one: renamed over, the
// run goes on with the file it opened; copied over, no helper opens the changed file, and when
// one would have to, the rest is given up in one line that says why.
#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "JpegTestSupport.h"
#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

constexpr int kSlides = 40;
constexpr int kCrashes = 25;  // this slide kills its helper
const QRgb kFirstDeck = qRgb(0x20, 0x60, 0xc0);

// Every picture is of the first deck; the slides that have one.
QList<int> slidesOfTheFirstDeck(const QString& out) {
    QList<int> slides;
    for (const QString& name : QDir(out).entryList(QDir::Files, QDir::Name)) {
        const QImage picture = decodeJpeg(out + u'/' + name);
        const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
        EXPECT_LE(std::abs(qRed(centre) - qRed(kFirstDeck)) +
                      std::abs(qGreen(centre) - qGreen(kFirstDeck)) +
                      std::abs(qBlue(centre) - qBlue(kFirstDeck)),
                  24)
            << name.toStdString() << " is not of the deck the run first read";
        slides << name.section(u"_Slide"_s, 1).section(u'.', 0, 0).toInt();
    }
    std::sort(slides.begin(), slides.end());
    return slides;
}

QList<int> range(int from, int to, int without = 0) {
    QList<int> slides;
    for (int n = from; n <= to; ++n) {
        if (n != without)
            slides << n;
    }
    return slides;
}

TEST(DeckReplaced, EveryPictureIsOfTheDeckAsTheRunFirstReadIt) {
    const QString stopped = u"The presentation application stopped unexpectedly."_s;
    const QByteArray first =
        syntheticDeckText(kSlides, "colour #2060c0\ndelay-export 20\ncrash-export " +
                                       QByteArray::number(kCrashes) + '\n');
    const QByteArray second = syntheticDeckText(30, "colour #c06020\n");
    struct Case {
        const char* what;
        bool inPlace;
    };
    for (const Case& c : {Case{"renamed over", false}, Case{"copied over in place", true}}) {
        for (const int jobs : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", -j " + std::to_string(jobs));
            TempFolder work;
            const QString out = work.mkdir(u"out"_s);
            const QString deck = work.write(u"talk.pptx"_s, first);
            QProcess cli;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"DW_OFFICE_BACKEND"_s, u"synthetic"_s);
            env.insert(u"TMPDIR"_s, work.mkdir(u"tmp"_s));
            cli.setProcessEnvironment(env);
            cli.start(qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick-cli"_s,
                      {u"--quiet"_s, u"-j"_s, QString::number(jobs), u"-o"_s, out, deck});
            ASSERT_TRUE(cli.waitForStarted());

            QElapsedTimer clock;
            clock.start();
            while (QDir(out).entryList(QDir::Files).size() < 3 && clock.elapsed() < 30000 &&
                   cli.state() == QProcess::Running) {
                QThread::msleep(5);
            }
            if (c.inPlace) {
                QFile file(deck);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(second);
            } else {
                const QString other = work.write(u"other.pptx"_s, second);
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                   QFile::encodeName(deck).constData()),
                          0);
            }
            ASSERT_TRUE(cli.waitForFinished(60000));
            const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
            EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
            const QList<int> slides = slidesOfTheFirstDeck(out);
            const QStringList reports = cliReportDescriptions(err);
            ASSERT_FALSE(reports.isEmpty()) << err.toStdString();
            EXPECT_EQ(reports.first(), stopped);
            if (!c.inPlace || (jobs == 2 && reports.size() == 1)) {
                // Whoever opens the deck again reads the file the run opened, or, with two
                // helpers, the other one goes on with it.
                EXPECT_EQ(reports.size(), 1) << err.toStdString();
                EXPECT_EQ(slides, range(1, kSlides, kCrashes));
            } else {
                // The file has changed: no helper opens it again, the rest is given up.
                ASSERT_EQ(reports.size(), 2) << err.toStdString();
                EXPECT_TRUE(reports[1].startsWith(
                    u"The presentation could not be opened again after the presentation "
                    u"application was lost (The file \"%1\" changed while it was being "
                    u"converted). The rest of it is given up ("_s.arg(deck)))
                    << reports[1].toStdString();
                EXPECT_EQ(slides, range(1, kCrashes - 1));
            }
        }
    }
}

}  // namespace
}  // namespace dw::test
