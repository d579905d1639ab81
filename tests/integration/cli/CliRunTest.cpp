// dapplewick-cli as a user runs it, with the synthetic presentation application.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "support/CliProcess.h"
#include "support/FolderHashes.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;

using test::TempFolder;

// Runs dapplewick-cli as a child process on synthetic decks, which are small text descriptions
// written into temporary folders, and checks what it writes: picture names and bytes, standard
// error lines, JSON report lines and exit codes. Exit code 0 means everything converted, 1 means
// some input failed, and 2 means a usage error. runCli adds the backend to the environment, and
// deck() builds the description text. The Cli fixture gives every test the same decks folder plus
// an empty out folder. A few tests start the program through QProcess themselves, using
// DW_BIN_DIR, when they must feed raw bytes or leave the backend unset.
test::ProgramRun runCli(const QStringList& args, const QString& workingDir,
                        const QString& backend = QStringLiteral("synthetic"),
                        std::map<QString, QString> environment = {}, const QByteArray& input = {}) {
    // emplace leaves a DW_OFFICE_BACKEND the caller already put in environment, so that entry wins
    // over backend.
    environment.emplace(QStringLiteral("DW_OFFICE_BACKEND"), backend);
    return test::runCli(args, workingDir, environment, 120, input);
}

// deck(2) gives "synthetic-deck\nslides 2\nsize 64 36\n"; extra is appended as it stands and must
// end with its own newline.
QByteArray deck(int slides, const char* extra = "") {
    return QByteArray("synthetic-deck\nslides ") + QByteArray::number(slides) + "\nsize 64 36\n" +
           extra;
}

using test::fileHashes;

class Cli : public ::testing::Test {
  protected:
    TempFolder decks;
    TempFolder out;
    void SetUp() override {
        // a.pptx has three slides and b.PPT two, with an upper-case ending.
        decks.write(QStringLiteral("a.pptx"), deck(3));
        decks.write(QStringLiteral("b.PPT"), deck(2));
        // notes.txt and the "~$" copy in sub give no pictures in a folder run, as the first test's
        // expected names show.
        decks.write(QStringLiteral("notes.txt"), "not a deck");
        decks.write(QStringLiteral("sub/c.pptx"), deck(1));
        decks.write(QStringLiteral("sub/~$c.pptx"), deck(1));
    }
};

TEST_F(Cli, FolderRunInEveryModeAndJobsGiveTheSameFiles) {
    struct Case {
        QStringList flags;
        QStringList names;
    };
    // The default mode writes one picture per slide of a (3), b (2) and sub/c (1). "all" writes
    // one picture per deck. "second" and "-x 3" skip the decks that are too short.
    const std::vector<Case> cases = {
        {{},
         {u"a_Slide1.jpg"_s, u"a_Slide2.jpg"_s, u"a_Slide3.jpg"_s, u"b_Slide1.jpg"_s,
          u"b_Slide2.jpg"_s, u"c_Slide1.jpg"_s}},
        {{u"-m"_s, u"all"_s, u"-d"_s, u"right"_s}, {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s}},
        // The decks too short for the slide asked fail (exit 1); the others are written alike.
        {{u"-m"_s, u"second"_s}, {u"a_Slide2.jpg"_s, u"b_Slide2.jpg"_s}},
        {{u"-m"_s, u"x"_s, u"-x"_s, u"3"_s, u"-q"_s, u"40"_s}, {u"a_Slide3.jpg"_s}},
    };
    for (const Case& c : cases) {
        std::map<QString, QByteArray> previous;
        // Each case runs with one and with two jobs into a fresh folder; the bytes must match, so
        // parallelism may not change any picture.
        for (const char* jobs : {"1", "2"}) {
            TempFolder folder;
            const test::ProgramRun r =
                runCli(c.flags + QStringList{u"-j"_s, QString::fromLatin1(jobs), u"-o"_s,
                                             folder.path(), decks.path()},
                       decks.path());
            // The cases with fewer than three names are the ones where some deck is too short, so
            // they must exit with 1.
            EXPECT_EQ(r.exitCode, c.names.size() < 3 ? 1 : 0) << r.err.toStdString();
            // fileHashes is a std::map keyed by name, so the names come out sorted without further
            // work.
            const std::map<QString, QByteArray> files = fileHashes(folder.path());
            QStringList names;
            for (const auto& [name, hash] : files) {
                names << name;
            }
            EXPECT_EQ(names, c.names) << c.flags.join(QLatin1Char(' ')).toStdString();
            if (!previous.empty()) {
                EXPECT_EQ(files, previous) << "-j 1 and -j 2 differ";
            }
            previous = files;
        }
    }
}

// A folder gives every presentation of a type the program reads, whatever its case, unless
// --pattern names the endings wanted.
TEST_F(Cli, AFolderGivesEveryPresentationTypeUnlessAPatternIsGiven) {
    TempFolder folder;
    // Endings in any case count (flat.FODP). readme.txt, sheet.ods and a name with no ending are
    // left out.
    for (const char* name : {"show.pps", "talk.odp", "flat.FODP", "old.sxi", "t.potx", "x.pptm",
                             "readme.txt", "sheet.ods", "noext"}) {
        folder.write(QString::fromLatin1(name), deck(1));
    }
    const struct {
        QStringList flags;
        QStringList names;
    } cases[] = {
        {{},
         {u"flat_Slide1.jpg"_s, u"old_Slide1.jpg"_s, u"show_Slide1.jpg"_s, u"t_Slide1.jpg"_s,
          u"talk_Slide1.jpg"_s, u"x_Slide1.jpg"_s}},
        {{u"--pattern"_s, u"ppt*"_s}, {u"x_Slide1.jpg"_s}},
        {{u"-p"_s, u"odp"_s}, {u"talk_Slide1.jpg"_s}},
    };
    for (const auto& c : cases) {
        TempFolder pictures;
        const test::ProgramRun r =
            runCli(c.flags + QStringList{u"--quiet"_s, u"-o"_s, pictures.path(), folder.path()},
                   folder.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList names;
        for (const auto& [name, hash] : fileHashes(pictures.path())) {
            names << name;
        }
        EXPECT_EQ(names, c.names) << c.flags.join(u' ').toStdString();
    }
}

// What a run says of each deck it was given, in every mode: one line on standard error for
// each cause, one line in the report for each input, and the exit status.
TEST_F(Cli, EveryInputGetsItsOutcomeInEveryMode) {
    // These decks join the fixture's, but each case hands the program just one path through
    // standard input.
    const QString four = decks.write(u"four.odp"_s, deck(4));
    const QString one = decks.write(u"one.pptx"_s, deck(1));
    const QString empty = decks.write(u"empty.pptx"_s, deck(0));
    // The text after fail-open becomes the message the open fails with, and the test expects it on
    // standard error.
    const QString broken =
        decks.write(u"broken.pptx"_s, deck(1, "fail-open This file is damaged.\n"));
    // missing.pptx is never created; file() only builds the path.
    const QString missing = decks.file(u"missing.pptx"_s);
    const QString fifo = decks.file(u"pipe.pptx"_s);
    // A FIFO with a presentation ending must be turned away as not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString damaged = u"This file is damaged."_s;
    const QString noSlides = u"The presentation has no slides."_s;
    struct Case {
        QStringList mode;
        QString deck;
        int exitCode;
        QString why;  // the one line on standard error; empty: none
        QString status;
        int pictures;
    };
    const std::vector<Case> cases = {
        {{u"-m"_s, u"x"_s, u"-x"_s, u"9"_s},
         four,
         1,
         u"The presentation has only 4 slides."_s,
         u"failed"_s,
         0},
        {{u"-m"_s, u"x"_s, u"-x"_s, u"4"_s}, four, 0, {}, u"converted"_s, 1},
        {{u"-m"_s, u"second"_s}, one, 1, u"The presentation has only 1 slide."_s, u"failed"_s, 0},
        {{u"-m"_s, u"first"_s}, one, 0, {}, u"converted"_s, 1},
        {{u"-m"_s, u"each"_s}, four, 0, {}, u"converted"_s, 4},
        {{u"-m"_s, u"all"_s}, four, 0, {}, u"converted"_s, 1},
        {{u"-m"_s, u"each"_s}, empty, 1, noSlides, u"failed"_s, 0},
        {{u"-m"_s, u"all"_s}, empty, 1, noSlides, u"failed"_s, 0},
        {{u"-m"_s, u"first"_s}, empty, 1, noSlides, u"failed"_s, 0},
        {{u"-m"_s, u"x"_s, u"-x"_s, u"2"_s}, empty, 1, noSlides, u"failed"_s, 0},
        {{u"-m"_s, u"each"_s}, broken, 1, damaged, u"failed"_s, 0},
        {{u"-m"_s, u"all"_s}, broken, 1, damaged, u"failed"_s, 0},
        {{u"-m"_s, u"second"_s}, broken, 1, damaged, u"failed"_s, 0},
        {{u"-m"_s, u"each"_s}, missing, 1, u"no such file or folder"_s, u"failed"_s, 0},
        {{u"-m"_s, u"all"_s}, fifo, 1, u"not a regular file"_s, u"failed"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.mode.join(u' ') + u' ' + c.deck).toStdString());
        TempFolder folder;
        const QString report = folder.file(u"report.jsonl"_s);
        const test::ProgramRun r =
            runCli(c.mode + QStringList{u"--quiet"_s, u"-o"_s, folder.path(), u"--report"_s, report,
                                        u"--files-from"_s, u"-"_s},
                   decks.path(), QStringLiteral("synthetic"), {}, c.deck.toUtf8() + '\n');
        EXPECT_EQ(r.exitCode, c.exitCode);
        // A failure gives exactly one line, "dapplewick-cli: <path>: <why>"; a success leaves
        // standard error empty.
        EXPECT_EQ(r.err,
                  c.why.isEmpty() ? QString() : u"dapplewick-cli: %1: %2\n"_s.arg(c.deck, c.why));
        QFile lines(report);
        ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
        // trimmed() drops the final newline so that split does not add an empty element; every
        // case expects exactly one report line.
        const QList<QByteArray> written = lines.readAll().trimmed().split('\n');
        ASSERT_EQ(written.size(), 1);
        const QJsonObject line = QJsonDocument::fromJson(written[0]).object();
        EXPECT_EQ(line.value(u"path"_s).toString(), c.deck);
        EXPECT_EQ(line.value(u"status"_s).toString(), c.status);
        EXPECT_EQ(line.value(u"outputs"_s).toArray().size(), c.pictures);
        // The report file sits in the output folder, hence the one extra file.
        EXPECT_EQ(fileHashes(folder.path()).size(), static_cast<std::size_t>(c.pictures + 1));
        if (!c.why.isEmpty()) {
            // The report holds the same words the user saw, and nothing more.
            EXPECT_EQ(line.value(u"reports"_s).toArray(), QJsonArray{c.why});
        }
    }
}

// --verbose tells where each failure happened, the failures that only follow from the first
// too, and what the library said of it; without it, only the words for the user.
TEST_F(Cli, VerboseTellsWhereEveryFailureHappened) {
    // fail-detail adds the library's own words, which only --verbose shows.
    const QString broken = decks.write(
        u"broken.pptx"_s,
        deck(1, "fail-open This file is damaged.\nfail-detail SfxBaseModel::load failed\n"));
    const test::ProgramRun r =
        runCli({u"--quiet"_s, u"--verbose"_s, u"-o"_s, out.path(), broken}, decks.path());
    EXPECT_EQ(r.exitCode, 1);
    // %3 is the step number. %4 is either the library's detail, for the first failure, or the mark
    // that the failure follows from an earlier one.
    const QString each = u"dapplewick-cli: %1: %2 (SaveEachSlideAsImage, step %3%4)\n"_s;
    const QString after = u", a consequence"_s;
    const QString none = u"No presentation is open."_s;
    // The first failure carries the detail. The three after it say no presentation is open and are
    // each marked as a consequence.
    EXPECT_EQ(r.err, each.arg(broken, u"This file is damaged."_s, u"122"_s,
                              u"; detail: SfxBaseModel::load failed"_s) +
                         each.arg(broken, none, u"124"_s, after) +
                         each.arg(broken, none, u"126"_s, after) +
                         each.arg(broken, none, u"138"_s, after));
    // Without --verbose only the first failure's user-facing words appear.
    const test::ProgramRun quiet =
        runCli({u"--quiet"_s, u"-o"_s, out.path(), broken}, decks.path());
    EXPECT_EQ(quiet.err, u"dapplewick-cli: %1: This file is damaged.\n"_s.arg(broken));
}

TEST_F(Cli, APathThatIsNoPresentationIsReportedForWhatItIs) {
    // QFile::link(target, name): loop1 points to loop2 and loop2 back to loop1, so resolving
    // either never ends.
    ASSERT_TRUE(QFile::link(decks.file(u"loop2.pptx"_s), decks.file(u"loop1.pptx"_s)));
    ASSERT_TRUE(QFile::link(decks.file(u"loop1.pptx"_s), decks.file(u"loop2.pptx"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(decks.file(u"pipe.pptx"_s)).constData(), 0600), 0);
    // A single name of 300 characters plus ".pptx".
    const QString overLimit = decks.path() + u"/"_s + QString(300, u'n') + u".pptx"_s;
    QString overPathLimit = decks.path();  // every name short, the whole over PATH_MAX
    // Each pass adds 201 characters until the path passes 4200 characters.
    while (overPathLimit.size() < 4200) {
        overPathLimit += u"/"_s + QString(200, u'd');
    }
    overPathLimit += u"/x.pptx"_s;
    struct Case {
        QString path;
        QString report;
    };
    const Case cases[] = {
        {decks.file(u"missing.pptx"_s), u"no such file or folder"_s},
        {decks.file(u"loop1.pptx"_s), u"too many levels of symbolic links"_s},
        {decks.file(u"pipe.pptx"_s), u"not a regular file"_s},
        {overLimit, u"name too long"_s},
        {overPathLimit, u"name too long"_s},
        {decks.file(u"a.pptx/inside.pptx"_s), u"no such file or folder"_s},
    };
    // "--" keeps every path from being read as an option. The bad paths come first, each with its
    // own line in the order given, and b.PPT after them is still converted.
    QStringList args{u"--quiet"_s, u"-o"_s, out.path(), u"--"_s};
    QString expected;
    for (const Case& c : cases) {
        args << c.path;
        expected += u"dapplewick-cli: %1: %2\n"_s.arg(c.path, c.report);
    }
    args << decks.file(u"b.PPT"_s);
    const test::ProgramRun r = runCli(args, decks.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(fileHashes(out.path()).size(), 2u);  // b.PPT's two slides
}

// Links planted at pictures' names (an unpacked archive, a shared output folder): no picture
// is written through one, each such picture fails naming its link, and the deck's other
// pictures are written.
TEST_F(Cli, NoPictureIsWrittenThroughALinkAtItsName) {
    // The same links are planted once beside the deck, for --beside, and once in an -o folder.
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "--beside" : "-o");
        TempFolder archive;
        TempFolder elsewhere;
        const QString talk = archive.write(u"talk.pptx"_s, deck(4));
        const QString folder = beside ? archive.path() : out.mkdir(u"shared"_s);
        const QString userFile = elsewhere.write(u"bashrc"_s, "mine");
        const QString locked = elsewhere.mkdir(u"locked"_s);
        ::chmod(QFile::encodeName(locked).constData(), 0555);
        const struct {
            int slide;
            QString target;
        } links[] = {
            {1, userFile},                   // into a file of the user's
            {2, locked + u"/x.jpg"_s},       // into a folder that may not be written
            {3, elsewhere.file(u"gone"_s)},  // to nothing at all
        };
        QString expected;
        for (const auto& link : links) {
            const QString name = folder + u"/talk_Slide%1.jpg"_s.arg(link.slide);
            // Slides 1 to 3 each find a link at their picture's name; slide 4 finds none.
            ASSERT_TRUE(QFile::link(link.target, name));
            // One line per linked slide, in slide order, each naming the deck and the link.
            expected +=
                u"dapplewick-cli: %1: Cannot save the image. GDI+ Error:7 (%2 is a "
                u"symbolic link; a picture is never written through one)\n"_s.arg(talk, name);
        }
        const QStringList where =
            beside ? QStringList{u"--beside"_s} : QStringList{u"-o"_s, folder};
        const test::ProgramRun r =
            runCli(QStringList{u"--quiet"_s} + where + QStringList{talk}, archive.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, expected);
        // The link targets must be untouched: the user's file still reads "mine", and nothing
        // appears in the locked folder or at "gone".
        QFile mine(userFile);
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), QByteArray("mine"));
        EXPECT_FALSE(QFileInfo::exists(locked + u"/x.jpg"_s));
        EXPECT_FALSE(QFileInfo::exists(elsewhere.file(u"gone"_s)));
        for (const auto& link : links) {
            // The links themselves stay links; none is replaced by a picture.
            EXPECT_TRUE(QFileInfo(folder + u"/talk_Slide%1.jpg"_s.arg(link.slide)).isSymLink());
        }
        // The slide without a link is still written and loads as an image.
        EXPECT_FALSE(QImage(folder + u"/talk_Slide4.jpg"_s).isNull());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
}

// A file whose name is not valid UTF-8 cannot be opened by the name the program reads it
// under: however it is given (found in a folder, named, listed with -0), it gets its own line
// on standard error and in the report, and the others are converted.
TEST_F(Cli, ANameThatIsNotUtf8GetsItsOwnReport) {
    TempFolder folder;
    // The 0xff byte makes the name invalid UTF-8. It is built as bytes and created with POSIX
    // open, because the name has to reach the file system unchanged.
    const QByteArray raw = QFile::encodeName(folder.path()) + "/bad\xff.pptx";
    {
        QFile bad;
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // AutoCloseHandle hands fd to the QFile, so leaving the block closes it.
        ASSERT_TRUE(bad.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        bad.write(deck(1));
    }
    folder.write(u"good.pptx"_s, deck(1));
    // Standard error is matched against this decoded form.
    const QString shown = QFile::decodeName(raw);  // as the program shows it
    const QString why = u"its name is not valid UTF-8; rename it to convert it"_s;
    // QProcess is used directly, rather than test::runCli, so raw bytes can go to standard input
    // and, through xargs, into the argument list.
    const QString program = qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick-cli"_s;
    struct Case {
        const char* how;
        QStringList args;
        QByteArray input;
    };
    const std::vector<Case> cases = {
        {"found in a folder", {folder.path()}, {}},
        {"listed with -0", {u"--files-from"_s, u"-"_s, u"-0"_s}, raw + '\0'},
        // Named on the command line: xargs hands the bytes over as they are.
        {"named", {}, raw + '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TempFolder pictures;
        const QString report = pictures.file(u"report.jsonl"_s);
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DW_OFFICE_BACKEND"_s, u"synthetic"_s);
        cli.setProcessEnvironment(env);
        const QStringList common = {u"--quiet"_s, u"-o"_s, pictures.path(), u"--report"_s, report};
        // The "named" case has no arguments of its own: xargs -0 reads the NUL-ended path from
        // standard input and appends it to the command.
        if (c.args.isEmpty()) {
            cli.start(u"xargs"_s, QStringList{u"-0"_s, program} + common);
        } else {
            cli.start(program, common + c.args);
        }
        ASSERT_TRUE(cli.waitForStarted());
        cli.write(c.input);
        cli.closeWriteChannel();
        ASSERT_TRUE(cli.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        // xargs says 123 for a command that ended with 1.
        EXPECT_EQ(cli.exitCode(), c.args.isEmpty() ? 123 : 1) << err.toStdString();
        // Only containment is checked, since other lines may come along with the one for the bad
        // name.
        EXPECT_TRUE(err.contains(shown + u": "_s + why)) << err.toStdString();
        QFile lines(report);
        ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
        const QByteArray text = lines.readAll();
        EXPECT_TRUE(text.contains(why.toUtf8())) << text.toStdString();
        // Only the folder case also reaches good.pptx; the other two cases name the bad file
        // alone.
        if (QByteArray(c.how) == "found in a folder") {
            EXPECT_TRUE(QFileInfo::exists(pictures.file(u"good_Slide1.jpg"_s)));
        }
    }
}

TEST_F(Cli, BesideWritesNextToEachSourceAndKeepsOtherFiles) {
    // A file of the user's shares a picture's stem but has another ending; it must survive as it
    // is.
    decks.write(QStringLiteral("a_Slide1.bmp"), "mine");
    const auto before = fileHashes(decks.path());
    const test::ProgramRun r =
        runCli({u"--beside"_s, u"-m"_s, u"first"_s, u"--"_s, decks.path()}, out.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto after = fileHashes(decks.path());
    // Every file that was there before keeps its bytes.
    for (const auto& [name, hash] : before) {
        EXPECT_EQ(after.at(name), hash) << name.toStdString();
    }
    EXPECT_EQ(after.count(QStringLiteral("sub/c_Slide1.jpg")), 1u);
    // Three new pictures, one per deck in first mode: a, b and sub/c.
    EXPECT_EQ(after.size(), before.size() + 3);
}

TEST_F(Cli, UsageErrorsConvertNothing) {
    const QString aFile = out.write(u"a-file"_s, "not a folder");
    // Quality 101, an -o that is a file, an -o below a file, an unknown option and no arguments at
    // all.
    for (const QStringList& args :
         {QStringList{u"-q"_s, u"101"_s, decks.path()}, QStringList{u"-o"_s, aFile, decks.path()},
          QStringList{u"-o"_s, aFile + u"/below"_s, decks.path()},
          QStringList{u"--bogus"_s, decks.path()}, QStringList{}}) {
        const test::ProgramRun r = runCli(args, out.path());
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("dapplewick-cli: "))) << r.err.toStdString();
    }
    // Nothing was made in out, not even the folder "below".
    EXPECT_EQ(fileHashes(out.path()).size(), 1u);  // the file alone
    const test::ProgramRun help = runCli({u"--help"_s}, out.path());
    EXPECT_EQ(help.exitCode, 0);
    // --help succeeds and prints to standard output.
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: dapplewick-cli")));
}

TEST_F(Cli, AnOutputFolderThatIsNotThereIsMadeAndVerboseNamesEachPicture) {
    // Neither new nor deeper exists yet; -o must make both.
    const QString folder = out.file(u"new/deeper"_s);
    const test::ProgramRun r =
        runCli({u"-o"_s, folder, u"-v"_s, decks.file(u"a.pptx"_s)}, decks.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList pictures = {folder + u"/a_Slide1.jpg"_s, folder + u"/a_Slide2.jpg"_s,
                                  folder + u"/a_Slide3.jpg"_s};
    // -v prints each picture's full path on standard output, one per line, in slide order.
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts), pictures);
    for (const QString& picture : pictures) {
        EXPECT_TRUE(QFileInfo(picture).isFile()) << picture.toStdString();
    }
}

TEST_F(Cli, SameNamedDecksNeverReplaceEachOthersPictures) {
    // Three decks that would all write talk_Slide<n>.jpg; each slide has its own colour.
    const QStringList files = {
        decks.write(QStringLiteral("talk.ppt"), deck(2, "colour #ff0000\n")),
        decks.write(QStringLiteral("talk.pptx"), deck(2, "colour #00ff00\n")),
        decks.write(QStringLiteral("other/talk.pptx"), deck(2, "colour #0000ff\n")),
    };
    std::map<QString, QByteArray> previous;
    for (const char* jobs : {"1", "2"}) {
        TempFolder folder;
        const test::ProgramRun r = runCli(
            QStringList{u"-j"_s, QString::fromLatin1(jobs), u"-o"_s, folder.path(), u"--"_s} +
                files,
            decks.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::map<QString, QByteArray> written = fileHashes(folder.path());
        QStringList names;
        for (const auto& [name, hash] : written) {
            names << name;
        }
        // talk.ppt keeps the plain name. talk.pptx is told apart by its ending, and
        // other/talk.pptx by its folder.
        EXPECT_EQ(names, QStringList({u"talk (other)_Slide1.jpg"_s, u"talk (other)_Slide2.jpg"_s,
                                      u"talk (pptx)_Slide1.jpg"_s, u"talk (pptx)_Slide2.jpg"_s,
                                      u"talk_Slide1.jpg"_s, u"talk_Slide2.jpg"_s}));
        // Told once for each file that gave way, naming the file it gave way to.
        EXPECT_EQ(r.err.count(u"converted before it in this run"_s), 2) << r.err.toStdString();
        // The message names the pattern the deck's pictures went to.
        EXPECT_TRUE(r.err.contains(u"\"talk (pptx)_Slide<n>.jpg\""_s)) << r.err.toStdString();
        if (!previous.empty()) {
            // Equal hashes under one and two jobs mean the choice of names does not depend on
            // which deck finishes first.
            EXPECT_EQ(written, previous) << "-j 1 and -j 2 differ";
        }
        previous = written;
    }
}

TEST_F(Cli, ADeckWithoutAnExtensionOrAHiddenOneGivesVisibleNames) {
    // A name with no ending is converted when it is named directly, unlike in a folder run, and
    // the leading dot of .talk.pptx is dropped from its pictures.
    const QStringList files = {decks.write(QStringLiteral("notes"), deck(1)),
                               decks.write(QStringLiteral(".talk.pptx"), deck(1))};
    const test::ProgramRun r =
        runCli(QStringList{u"-o"_s, out.path(), u"--"_s} + files, decks.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList names;
    for (const auto& [name, hash] : fileHashes(out.path())) {
        names << name;
    }
    EXPECT_EQ(names, QStringList({u"notes_Slide1.jpg"_s, u"talk_Slide1.jpg"_s}));
}

TEST_F(Cli, TheTimeoutHoldsForEveryRequest) {
    // A helper that stops answering while it renders the second slide costs that slide, after
    // the deadline the command line gives, not a fixed minute.
    const QString stuck = decks.write(QStringLiteral("stuck.pptx"), deck(3, "hang-export 2\n"));
    QElapsedTimer clock;
    clock.start();
    const test::ProgramRun r =
        runCli({u"--timeout"_s, u"2"_s, u"-o"_s, out.path(), stuck}, decks.path());
    // 30 seconds is far below the fixed minute the test rules out, yet leaves room for the
    // 2-second deadline.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count(u"did not answer within 2 seconds"_s), 1) << r.err.toStdString();
    // Slides 1 and 3 are written; the run goes on after the slide that timed out.
    EXPECT_EQ(fileHashes(out.path()).size(), 2u);
    const test::ProgramRun help = runCli({u"--help"_s}, out.path());
    EXPECT_TRUE(help.out.contains(u"deadline for each request"_s)) << help.out.toStdString();
}

TEST_F(Cli, AMissingPresentationApplicationIsReportedOnce) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A helper path that does not exist. DW_OFFICE_BACKEND is not set here, so the program's own
    // choice of backend applies.
    env.insert(QStringLiteral("DW_OFFICE_HELPER"), out.file(QStringLiteral("no-such-helper")));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-cli"),
            {QStringLiteral("-o"), out.path(), decks.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1);
    // Three decks are given, yet the missing helper is reported in a single line.
    EXPECT_EQ(err.count(QStringLiteral("dapplewick-cli: ")), 1) << err.toStdString();
}

TEST_F(Cli, VersionTellsWhatTheHelperHasOnThisSystem) {
    const test::ProgramRun r = runCli({u"--version"_s}, out.path(), u"synthetic"_s,
                                      {{u"DW_OFFICE_MEMORY_MB"_s, u"300"_s}});
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Then the families Office presentations ask for most, as the helper draws them (this one
    // draws every family as itself).
    ASSERT_EQ(lines.size(), 15 + 14 + 8) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"dapplewick-cli "_s));
    // The LibreOffice found, or none (this helper does without).
    EXPECT_TRUE(lines[1].startsWith(u"LibreOffice "_s)) << r.out.toStdString();
    EXPECT_EQ(lines[2], u"presentation helper: Synthetic Presentation Application"_s);
    EXPECT_EQ(lines[3], u"  render: synthetic"_s);
    EXPECT_EQ(lines[4], u"  fonts: tracked"_s);
    // Each protection in force, or why not on this system.
    int line = 5;
    for (const QString& key : {u"no-new-privileges"_s, u"network"_s, u"mounts"_s, u"scratch"_s,
                               u"capabilities"_s, u"filesystem"_s, u"syscalls"_s}) {
        EXPECT_TRUE(lines[line++].startsWith(u"  "_s + key + u": "_s)) << r.out.toStdString();
    }
    EXPECT_EQ(lines[12], u"  memory: 300 MB"_s);
    // Which walls of its jail are up, in one line.
    EXPECT_TRUE(lines[13].startsWith(u"  walls up: "_s)) << r.out.toStdString();
    EXPECT_EQ(lines[14], u"fonts for the families Office presentations ask for:"_s);
    EXPECT_EQ(lines[15], u"  Calibri: Calibri"_s);
    EXPECT_EQ(lines.last(), u"  Malgun Gothic: Malgun Gothic"_s);

    // Without a helper the version still comes, with why there is none, and the status says
    // that nothing could be converted.
    const test::ProgramRun lone = runCli({u"-V"_s}, out.path(), u"synthetic"_s,
                                         {{u"DW_OFFICE_HELPER"_s, out.file(u"no-such-helper"_s)}});
    EXPECT_EQ(lone.exitCode, 1);
    EXPECT_TRUE(lone.out.startsWith(u"dapplewick-cli "_s)) << lone.out.toStdString();
    EXPECT_TRUE(
        lone.out.contains(u"\npresentation helper: not available (The presentation "
                          "application could not be started"_s))
        << lone.out.toStdString();
}

TEST_F(Cli, VersionWithoutLibreOfficeSaysSoAndFails) {
    // A LibreOffice folder that holds none: the LibreOffice helper has nothing to load.
    const test::ProgramRun r = runCli({u"--version"_s}, out.path(), u"libreoffice"_s,
                                      {{u"DW_LIBREOFFICE_PROGRAM"_s, out.path()}});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"dapplewick-cli "_s));
    EXPECT_EQ(lines[1], u"LibreOffice: none found"_s);
    EXPECT_TRUE(
        lines[2].startsWith(u"presentation helper: not available (LibreOffice was "
                            "not found"_s))
        << r.out.toStdString();
}

}  // namespace
}  // namespace dw
