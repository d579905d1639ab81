// Output on a full disk: a 64 KiB tmpfs mounted by the test (root only; skipped otherwise).
// The picture that does not fit is reported as "Cannot save the image. GDI+ Error:7" with the
// reason after it, leaves no partial or temporary file, and an earlier file of its name stays;
// the run goes on and the next picture, which fits, is written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>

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

// The report of a full disk: the picture that could not be written, and why.
bool saysTheDiskIsFull(const QString& text, const QString& folder) {
    const QString firstLine = text.section(QStringLiteral("\r\n"), 0, 0);
    return firstLine.startsWith(QStringLiteral("Cannot save the image. GDI+ Error:7 (") + folder) &&
           firstLine.endsWith(QStringLiteral(": No space left on device)"));
}

// Empties a folder but keeps it (a mount point cannot go).
void emptyFolder(const QString& folder) {
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::remove(entry.filePath());
        }
    }
}

class DiskFull : public ::testing::Test {
  protected:
    TempFolder src;
    TempFolder work;
    QString disk;
    bool mounted = false;

    void SetUp() override {
        disk = work.mkdir(QStringLiteral("disk"));
        QString why;
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to mount a tmpfs";
        }
        if (!mountTinyFilesystem(disk, QStringLiteral("64k"), &why)) {
            GTEST_SKIP() << why.toStdString();
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            unmountFolder(disk);
        }
    }
};

TEST_F(DiskFull, TheTooLargePictureIsReportedAndTheRunGoesOn) {
    struct Case {
        QString mode;
        QByteArray big;  // a deck whose picture cannot fit in 64 KiB
        QStringList written;
        QString bigName;
    };
    const std::vector<Case> cases = {
        {kModeEachSlide,
         syntheticDeckText(1, {}, 3000, 2000),
         {QStringLiteral("small1_Slide1.jpg"), QStringLiteral("small2_Slide1.jpg")},
         QStringLiteral("big_Slide1.jpg")},
        {kModeAllSlidesOneImage,
         syntheticDeckText(20, {}, 640, 360),
         {QStringLiteral("small1.jpg"), QStringLiteral("small2.jpg")},
         QStringLiteral("big.jpg")},
    };
    OfficeOptions options;
    options.backend = kSyntheticBackend;
    options.helperProgram =
        qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-office-synthetic");
    const auto factory = makePresentationAppFactory(options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        emptyFolder(disk);
        // An earlier picture of the big deck's name, which must survive the failed write.
        const QString earlier = disk + QLatin1Char('/') + c.bigName;
        {
            QFile f(earlier);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("an earlier picture");
        }
        const auto before = snapshot(disk);
        RunWindow window;
        window.mode = c.mode;
        window.folder = disk;
        window.list << src.write(QStringLiteral("small1.pptx"), syntheticDeckText(1))
                    << src.write(QStringLiteral("big.pptx"), c.big)
                    << src.write(QStringLiteral("small2.pptx"), syntheticDeckText(1));
        ScriptedDialogs dialogs;
        RenderScheduler scheduler(*factory, RenderSchedulerOptions{1});
        ConversionRun run(dialogs, *factory, scheduler, window, window);
        run.startSaving();
        EXPECT_TRUE(test::waitFor([&] { return !run.running(); }));

        const QStringList errors = dialogs.errors();
        ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(saysTheDiskIsFull(errors.first(), disk)) << errors.first().toStdString();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
        QStringList expected = c.written;
        expected << c.bigName;
        expected.sort();
        EXPECT_EQ(entriesBelow(disk), expected);  // no partial, no temporary file
        EXPECT_EQ(snapshot(disk).at(c.bigName), before.at(c.bigName));
        for (const QString& name : c.written) {
            EXPECT_FALSE(decodeJpeg(disk + QLatin1Char('/') + name).isNull()) << name.toStdString();
        }
    }

    // The same through dapplewick-cli: the report on standard error, exit status 1.
    emptyFolder(disk);
    const QString tmp = work.mkdir(QStringLiteral("tmp"));
    const ProgramRun cli =
        runCli({QStringLiteral("--quiet"), QStringLiteral("-j"), QStringLiteral("1"),
                QStringLiteral("-m"), QStringLiteral("all"), QStringLiteral("-o"), disk,
                QStringLiteral("--"), src.file(QStringLiteral("small1.pptx")),
                src.file(QStringLiteral("big.pptx")), src.file(QStringLiteral("small2.pptx"))},
               work.path(),
               {{QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("synthetic")},
                {QStringLiteral("TMPDIR"), tmp}});
    EXPECT_FALSE(cli.crashed);
    EXPECT_EQ(cli.exitCode, 1);
    const QStringList reasons = cliReportDescriptions(cli.err);
    ASSERT_EQ(reasons.size(), 1) << cli.err.toStdString();
    EXPECT_TRUE(saysTheDiskIsFull(reasons.first(), disk)) << cli.err.toStdString();
    EXPECT_EQ(entriesBelow(disk),
              (QStringList{QStringLiteral("small1.jpg"), QStringLiteral("small2.jpg")}));
    EXPECT_TRUE(entriesBelow(tmp).isEmpty());
}

TEST_F(DiskFull, AFullDiskIsReportedOnceForTheFile) {
    // Slides of about 15 KB each: the disk fills after a few of them. The rest of the deck is
    // not tried, and not reported slide by slide, in the window or on the command line.
    const QString deck =
        src.write(QStringLiteral("long.pptx"), syntheticDeckText(30, {}, 1500, 1000));
    {
        RunWindow window;
        window.folder = disk;
        window.list << deck;
        const auto factory = makePresentationAppFactory([] {
            OfficeOptions options;
            options.backend = kSyntheticBackend;
            options.helperProgram =
                qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-office-synthetic");
            return options;
        }());
        ScriptedDialogs dialogs;
        RenderScheduler scheduler(*factory, RenderSchedulerOptions{2});
        ConversionRun run(dialogs, *factory, scheduler, window, window);
        run.startSaving();
        EXPECT_TRUE(test::waitFor([&] { return !run.running(); }));
        EXPECT_EQ(dialogs.errors().size(), 1)
            << dialogs.errors().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(dialogs.errors().isEmpty());
        EXPECT_TRUE(saysTheDiskIsFull(dialogs.errors().first(), disk));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
        const QStringList written = entriesBelow(disk);
        EXPECT_GE(written.size(), 1);
        EXPECT_LT(written.size(), 30);
    }
    emptyFolder(disk);
    const ProgramRun cli =
        runCli({QStringLiteral("--quiet"), QStringLiteral("-o"), disk, deck}, work.path(),
               {{QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("synthetic")}});
    EXPECT_EQ(cli.exitCode, 1);
    const QStringList reasons = cliReportDescriptions(cli.err);
    ASSERT_EQ(reasons.size(), 1) << cli.err.toStdString();
    EXPECT_TRUE(saysTheDiskIsFull(reasons.first(), disk)) << cli.err.toStdString();
}

}  // namespace
}  // namespace dw::test
