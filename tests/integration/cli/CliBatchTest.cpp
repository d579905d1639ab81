// dapplewick-cli's batch runs with the synthetic presentation application: shares of one list
// that together make one run, a killed run started again, what --skip-existing looks at,
// paths from a file, and --keep-tree.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "support/CliProcess.h"
#include "support/FolderHashes.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;
using test::TempFolder;

// For QProcess runs started directly: the system environment with the synthetic backend chosen.
QProcessEnvironment syntheticEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DW_OFFICE_BACKEND"_s, u"synthetic"_s);
    return env;
}

QString cliProgram() {
    // The program's folder comes from DW_BIN_DIR, set outside the test.
    return qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick-cli"_s;
}

test::ProgramRun runCli(const QStringList& args, const QString& folder,
                        const QByteArray& input = {}, std::map<QString, QString> environment = {}) {
    // emplace keeps a DW_OFFICE_BACKEND the caller already passed.
    environment.emplace(u"DW_OFFICE_BACKEND"_s, u"synthetic"_s);
    // --quiet goes before the caller's own arguments.
    return test::runCli(QStringList{u"--quiet"_s} + args, folder, environment, 120, input);
}

// The report's lines: path -> status, in the order written.
std::vector<std::pair<QString, QString>> reportLines(const QString& file) {
    std::vector<std::pair<QString, QString>> lines;
    QFile in(file);
    // A missing report gives no lines, so polling before the first line is written does no harm.
    if (!in.open(QIODevice::ReadOnly)) {
        return lines;
    }
    // Each non-empty line is one JSON object; a line that does not parse yields an empty path and
    // status.
    for (const QByteArray& line : in.readAll().split('\n')) {
        if (!line.isEmpty()) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            lines.emplace_back(o.value(u"path"_s).toString(), o.value(u"status"_s).toString());
        }
    }
    return lines;
}

QByteArray deck(int slides, int seed, const QByteArray& extra = {}) {
    // A deck in the synthetic text form: a header, the slide count, a size, then one colour line
    // per slide.
    QByteArray text = "synthetic-deck\nslides " + QByteArray::number(slides) + "\nsize 64 36\n";
    for (int n = 1; n <= slides; ++n) {
        // For seed 1 and slide 1: 0x102030 + 0x0a0b07 + 0x3d = 0x1a2b74, giving "#1a2b74";
        // right(6) keeps six digits should the sum grow longer.
        text += "slide " + QByteArray::number(n) + " colour #" +
                QByteArray::number(0x102030 + seed * 0x0a0b07 + n * 0x3d, 16).right(6) + '\n';
    }
    // extra appends further lines, such as the export delay one test uses.
    return text + extra;
}

class CliBatch : public ::testing::Test {
  protected:
    TempFolder work;
    QString tree;
    QStringList decks;

    // Thirty decks, ten names in three folders, each deck's slides in colours of its own.
    void makeTree(const QByteArray& extra = {}) {
        tree = work.mkdir(u"tree"_s);
        int seed = 0;
        for (const char* folder : {"a", "b/deep", "c"}) {
            for (int i = 0; i < 10; ++i) {
                // Slide counts alternate 2 and 3 (2 + i % 2), so the thirty decks make 15 × 2 + 15
                // × 3 = 75 pictures; ++seed gives the decks seeds 1 to 30.
                decks << work.write(u"tree/%1/talk%2.pptx"_s.arg(QLatin1String(folder)).arg(i),
                                    deck(2 + i % 2, ++seed, extra));
            }
        }
    }
};

TEST_F(CliBatch, ThreeSharesMakeOneRun) {
    makeTree();
    for (const bool keepTree : {false, true}) {
        SCOPED_TRACE(keepTree ? "with --keep-tree" : "into one folder");
        const QStringList where = keepTree ? QStringList{u"--keep-tree"_s, tree} : QStringList{};
        const QString whole = work.mkdir(keepTree ? u"whole-tree"_s : u"whole"_s);
        // The unsplit run is the reference the shares are compared with.
        ASSERT_EQ(runCli(where + QStringList{u"-o"_s, whole, tree}, work.path()).exitCode, 0);

        // Three processes, as on three machines, into one shared folder.
        const QString shared = work.mkdir(keepTree ? u"shared-tree"_s : u"shared"_s);
        std::map<QString, QString> reported;
        for (int k = 1; k <= 3; ++k) {
            // Report names differ by share and mode, so neither pass reads the other's lines.
            const QString report = work.file(u"share-%1-%2.jsonl"_s.arg(k).arg(keepTree));
            const test::ProgramRun r =
                runCli(where + QStringList{u"--shard"_s, u"%1/3"_s.arg(k), u"-o"_s, shared,
                                           u"--report"_s, report, tree},
                       work.path());
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            for (const auto& [path, status] : reportLines(report)) {
                EXPECT_EQ(status, u"converted"_s);
                // emplace fails on a path already seen, which catches a deck claimed by two
                // shares.
                EXPECT_TRUE(reported.emplace(path, report).second)
                    << path.toStdString() << " is in two shares";
            }
        }
        EXPECT_EQ(reported.size(), 30u) << "the shares left files out";
        // Together the shares must give the same file hashes as the single run.
        EXPECT_EQ(test::fileHashes(shared), test::fileHashes(whole));
    }
    // Same-named decks never met: every deck's pictures are there.
    EXPECT_EQ(test::fileHashes(work.file(u"whole"_s)).size(), 75u);
    // In one folder, a deck from a subfolder gets that folder's name in brackets, as "talk0
    // (deep)" shows; with --keep-tree it keeps its relative path.
    EXPECT_TRUE(QFileInfo::exists(work.file(u"whole/talk0 (deep)_Slide1.jpg"_s)));
    EXPECT_TRUE(QFileInfo::exists(work.file(u"whole-tree/b/deep/talk0_Slide1.jpg"_s)));
}

TEST_F(CliBatch, AKilledRunStartedAgainFinishesTheRest) {
    // Each export is delayed, so the run is still going when it is killed.
    makeTree("delay-export 40\n");
    const QString report = work.file(u"report.jsonl"_s);
    const QString out = work.mkdir(u"out"_s);
    const QStringList args = {u"-j"_s, u"1"_s, u"--skip-existing"_s, u"--report"_s, report, u"-o"_s,
                              out,     tree};

    QProcess first;
    first.setProcessEnvironment(syntheticEnvironment());
    first.start(cliProgram(), QStringList{u"--quiet"_s} + args);
    ASSERT_TRUE(first.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms until eight decks are reported or a minute has passed.
    while (reportLines(report).size() < 8 && clock.elapsed() < 60000) {
        QThread::msleep(10);
    }
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);  // as a cluster pre-empts a job
    ASSERT_TRUE(first.waitForFinished(30000));
    const auto before = reportLines(report);
    ASSERT_GE(before.size(), 8u);
    // Fewer than 30 lines shows the kill interrupted the run.
    ASSERT_LT(before.size(), 30u) << "the run ended before it was killed";

    // The second run's lines are taken as those after the first run's, so this relies on the
    // report being appended to, not rewritten.
    const test::ProgramRun again = runCli(args, work.path());
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    const auto all = reportLines(report);
    std::map<QString, QString> second(all.begin() + static_cast<std::ptrdiff_t>(before.size()),
                                      all.end());
    // Each of the thirty decks shows up once among the second run's lines.
    EXPECT_EQ(second.size(), 30u);
    for (const auto& [path, status] : before) {
        EXPECT_EQ(status, u"converted"_s);
        // second[path] inserts an empty status for a path that is missing, which fails this check
        // as well.
        EXPECT_EQ(second[path], u"skipped"_s) << path.toStdString() << " was converted twice";
    }
    for (const auto& [path, status] : second) {
        EXPECT_NE(status, u"failed"_s) << path.toStdString();
    }

    const QString uninterrupted = work.mkdir(u"uninterrupted"_s);
    ASSERT_EQ(runCli({u"-o"_s, uninterrupted, tree}, work.path()).exitCode, 0);
    // The resumed output must match an uninterrupted run's file for file.
    EXPECT_EQ(test::fileHashes(out), test::fileHashes(uninterrupted));
}

TEST_F(CliBatch, SkipExistingLooksAtEveryPicture) {
    const QString one = work.write(u"decks/one.pptx"_s, deck(3, 1));
    const QString two = work.write(u"decks/two.pptx"_s, deck(2, 2));
    const QString out = work.mkdir(u"out"_s);
    const QString report = work.file(u"report.jsonl"_s);
    const QStringList args = {u"--skip-existing"_s, u"--report"_s, report, u"-o"_s, out,
                              work.file(u"decks"_s)};
    ASSERT_EQ(runCli(args, work.path()).exitCode, 0);

    // Everything finished: nothing is converted, no helper is even started (there is none).
    const std::map<QString, QString> noHelper = {
        {u"DW_OFFICE_HELPER"_s, work.file(u"no-such-helper"_s)}};
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList extraArgs;
        std::map<QString, QString> statuses;
        bool needsHelper;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, {}, {{one, u"skipped"_s}, {two, u"skipped"_s}}, false},
        {"a picture gone",
         [&] { QFile::remove(out + u"/one_Slide2.jpg"_s); },
         {},
         {{one, u"converted"_s}, {two, u"skipped"_s}},
         true},
        // File times say nothing: a deck only touched is the same deck, and another deck
        // copied in with an older time (cp -p) is not.
        {"a deck only touched",
         [&] {
             QFile f(two);
             // setFileTime needs an open file; ReadWrite leaves the content as it was.
             f.open(QIODevice::ReadWrite);
             f.setFileTime(QDateTime::currentDateTime().addSecs(60),
                           QFileDevice::FileModificationTime);
         },
         {},
         {{one, u"skipped"_s}, {two, u"skipped"_s}},
         false},
        {"another deck copied in with an older time",
         [&] {
             QFile f(two);
             // Truncating and writing replaces the deck with a different one (seed 3), which is
             // then dated 30 days back.
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(deck(2, 3));
             f.setFileTime(QDateTime::currentDateTime().addDays(-30),
                           QFileDevice::FileModificationTime);
         },
         {},
         {{one, u"skipped"_s}, {two, u"converted"_s}},
         true},
        {"other slides asked for",
         [] {},
         {u"--slides"_s, u"1"_s},
         {{one, u"converted"_s}, {two, u"converted"_s}},
         true},
    };
    // Cases run in order against the same output, so each starts from what the one before left;
    // the picture removed in the second case is made again there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Removed before each run, so the statuses are that run's alone.
        QFile::remove(report);
        const test::ProgramRun r = runCli(c.extraArgs + args, work.path(), {},
                                          c.needsHelper ? std::map<QString, QString>{} : noHelper);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const auto lines = reportLines(report);
        // A map ignores line order and compares only each deck's status.
        const std::map<QString, QString> statuses(lines.begin(), lines.end());
        EXPECT_EQ(statuses, c.statuses);
    }
}

TEST_F(CliBatch, PathsFromAFileOrStandardInput) {
    // A newline in the name rules out one-path-per-line input, so this path goes in NUL-separated.
    const QString odd = work.write(u"decks/line\nbreak.pptx"_s, deck(1, 1));
    const QString plain = work.write(u"decks/sub/plain.pptx"_s, deck(1, 2));
    const QString out = work.mkdir(u"out"_s);
    // NUL-separated on standard input: any name works; a folder is scanned.
    test::ProgramRun r = runCli({u"--files-from"_s, u"-"_s, u"-0"_s, u"-o"_s, out}, work.path(),
                                odd.toUtf8() + '\0' + work.file(u"decks/sub"_s).toUtf8() + '\0');
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The folder given on standard input is scanned, so plain.pptx converts alongside; the names
    // come back in sorted order.
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              QStringList({u"line\nbreak_Slide1.jpg"_s, u"plain_Slide1.jpg"_s}));
    // One a line from a file, with the command line's own paths before them.
    const QString list = work.write(u"list.txt"_s, plain.toUtf8() + "\r\n\n");
    const QString out2 = work.mkdir(u"out2"_s);
    r = runCli({u"--files-from"_s, list, u"-o"_s, out2, work.file(u"decks/line\nbreak.pptx"_s)},
               work.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out2).entryList(QDir::Files).size(), 2);
    // A list that cannot be read is bad usage.
    EXPECT_EQ(runCli({u"--files-from"_s, work.file(u"missing"_s)}, work.path()).exitCode, 2);
}

TEST_F(CliBatch, KeepTreeRefusesWhatIsNotBelowItsRoot) {
    const QString inside = work.write(u"root/x/a.pptx"_s, deck(1, 1));
    const QString outside = work.write(u"elsewhere/b.pptx"_s, deck(1, 2));
    const QString out = work.mkdir(u"out"_s);
    const test::ProgramRun r = runCli(
        {u"--keep-tree"_s, work.file(u"root"_s), u"-o"_s, out, inside, outside}, work.path());
    // The refused file makes the run end with 1, while the file inside the root still converts.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(outside + u": not inside the --keep-tree folder"_s))
        << r.err.toStdString();
    EXPECT_EQ(test::fileHashes(out).size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(out + u"/x/a_Slide1.jpg"_s));
    // On a terminal, the summary counts the file that converted, not the one refused.
    QProcess terminal;
    terminal.setProcessEnvironment(syntheticEnvironment());
    const QStringList words = {cliProgram(), u"--keep-tree"_s,       work.file(u"root"_s),
                               u"-o"_s,      work.mkdir(u"shown"_s), inside,
                               outside};
    // script runs the command on a pseudo-terminal and returns the child's exit status (-e), with
    // its typescript sent to /dev/null.
    terminal.start(u"script"_s,
                   {u"-qec"_s, u"'"_s + words.join(u"' '"_s) + u"'"_s, u"/dev/null"_s});
    terminal.waitForFinished(120000);
    const QString shown = QString::fromLocal8Bit(terminal.readAllStandardOutput());
    // Started without --quiet, so the summary is printed.
    EXPECT_TRUE(shown.contains(u"1 of 1 presentations converted"_s)) << shown.toStdString();
    // A share makes the folders of its own files only.
    for (const QString& name : {u"y/c.pptx"_s, u"z/d.pptx"_s, u"w/e.pptx"_s}) {
        // Three more decks, each in a folder of its own, to be split between two shares.
        work.write(u"root/"_s + name, deck(1, 3));
    }
    for (const QString& share : {u"1/2"_s, u"2/2"_s}) {
        const QString shareOut = work.mkdir(u"share "_s + share.left(1));
        // Each share writes to its own folder; the exit code is not checked here.
        runCli({u"--shard"_s, share, u"--keep-tree"_s, work.file(u"root"_s), u"-o"_s, shareOut,
                work.file(u"root"_s)},
               work.path());
        for (const QString& folder : QDir(shareOut).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // A folder a share made must hold something, so no share creates folders for the other
            // share's files.
            EXPECT_FALSE(QDir(shareOut + u'/' + folder).isEmpty()) << folder.toStdString();
        }
    }
    // A share with nothing to do ends well.
    const test::ProgramRun empty = runCli(
        {u"--shard"_s, u"2/2"_s, u"--files-from"_s, work.write(u"nothing.txt"_s), u"-o"_s, out},
        work.path());
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
}

}  // namespace
}  // namespace dw
