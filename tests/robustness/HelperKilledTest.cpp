// A LibreOffice helper killed in the middle of a long deck costs the slide it was rendering:
// one report, a fresh helper opens the deck again, and every other slide is written.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

TEST(HelperKilled, ALongDeckLosesOneSlideNotTheRest) {
    const QString corpus = corpusFolder();
    const QString deck = corpus + u"/ppt/poi-bug56240-105slides.ppt"_s;
    if (corpus.isEmpty() || !QFileInfo::exists(deck)) {
        GTEST_SKIP() << "the shared corpus is not there";
    }
    constexpr int kSlides = 105;
    TempFolder out;
    TempFolder tmp;
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DW_OFFICE_BACKEND"_s, u"libreoffice"_s);
    env.insert(u"TMPDIR"_s, tmp.path());  // tells this run's helpers apart
    cli.setProcessEnvironment(env);
    cli.start(qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick-cli"_s,
              {u"--quiet"_s, u"-j"_s, u"1"_s, u"-o"_s, out.path(), deck});
    ASSERT_TRUE(cli.waitForStarted());

    // Once a tenth of the deck is written, kill the helper that renders it.
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    while (!killed && clock.elapsed() < 120000 && cli.state() == QProcess::Running) {
        if (QDir(out.path()).entryList(QDir::Files).size() >= kSlides / 10) {
            for (const qint64 pid : processesWithEnvironmentEntry(u"TMPDIR"_s, tmp.path())) {
                const QString exe = QFileInfo(u"/proc/%1/exe"_s.arg(pid)).symLinkTarget();
                if (exe.endsWith(u"/dapplewick-office"_s) &&
                    ::kill(static_cast<pid_t>(pid), SIGKILL) == 0) {
                    killed = true;
                }
            }
        }
        QThread::msleep(20);
    }
    ASSERT_TRUE(killed) << "no helper was found to kill";
    ASSERT_TRUE(cli.waitForFinished(300000));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_EQ(cliReportDescriptions(err),
              QStringList{u"The presentation application stopped unexpectedly."_s})
        << err.toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), kSlides - 1);
    EXPECT_TRUE(processesWithEnvironmentEntry(u"TMPDIR"_s, tmp.path()).isEmpty());
    EXPECT_TRUE(entriesBelow(tmp.path()).isEmpty()) << "a helper's profile was left behind";
}

}  // namespace
}  // namespace dw::test
