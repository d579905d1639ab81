// SIGINT, SIGTERM and SIGHUP to a running dapplewick-cli or dapplewick: the program removes
// the temporary file of the picture it was writing, ends its helpers (also one that was
// stopped) and their profile folders, and exits with 128 + the signal's number.
//
// The command line is caught in the middle of a write by StallRename (loaded with LD_PRELOAD),
// so the signal lands while the temporary file is on disk, every time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "RobustnessSupport.h"
#include "support/TempFolder.h"
#include "util/UniqueFd.h"

namespace dw::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 60s;

template <typename Predicate>
bool waitFor(Predicate done) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "SIGHUP";
    }
}

// One program under test, its helpers told apart from every other process by a TMPDIR of
// their own, which also holds their profile folders.
class Interrupt : public ::testing::Test {
  protected:
    TempFolder work;
    QString tmp = work.mkdir(QStringLiteral("tmp"));
    QString out = work.mkdir(QStringLiteral("out"));
    QProcess program;

    void TearDown() override {
        // Whatever a failed expectation left running goes now.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        for (const qint64 pid : helpers()) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }

    // Starts the program at path (or of that name on the PATH).
    void start(const QString& path, const QStringList& arguments,
               const std::map<QString, QString>& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("synthetic"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        for (const auto& [key, value] : extra) {
            env.insert(key, value);
        }
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.start(path, arguments);
        ASSERT_TRUE(program.waitForStarted(30000));
    }

    // The processes the program under test started (itself left out).
    QList<qint64> helpers() const {
        QList<qint64> found = processesWithEnvironmentEntry(QStringLiteral("TMPDIR"), tmp);
        found.removeAll(program.processId());
        return found;
    }

    // Its helpers once they run the helper program (a helper being started is still a copy of
    // the program itself for a moment, and stopping it there would stop the program too).
    QList<qint64> runningHelpers() const {
        QList<qint64> running;
        for (const qint64 pid : helpers()) {
            const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
            if (exe.endsWith(QStringLiteral("/dapplewick-office-synthetic"))) {
                running << pid;
            }
        }
        return running;
    }

    // Stops the program's one running helper, as a helper hung in the kernel would be.
    void stopTheHelper() {
        QList<qint64> running;
        ASSERT_TRUE(waitFor([&] { return !(running = runningHelpers()).isEmpty(); }))
            << "no helper started";
        ASSERT_EQ(running.size(), 1);
        ASSERT_EQ(::kill(static_cast<pid_t>(running.first()), SIGSTOP), 0);
    }

    // Starts dapplewick-cli on a three-slide deck, through a program in front of it if one
    // is named (nohup), and waits until it is held in the middle of its first write, its
    // temporary file on disk. tag tells the runs of one test apart.
    void startStalledInAWrite(int tag, const QString& inFront = {}) {
        const QString deck = work.write(QStringLiteral("talk.pptx"), syntheticDeckText(3));
        const QString marker = work.file(QStringLiteral("stalled-%1").arg(tag));
        const QString cli = qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-cli");
        QStringList arguments{QStringLiteral("--quiet"),
                              QStringLiteral("-j"),
                              QStringLiteral("1"),
                              QStringLiteral("-o"),
                              out,
                              QStringLiteral("--"),
                              deck};
        if (!inFront.isEmpty()) {
            arguments.prepend(cli);
        }
        QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        asan += QStringLiteral(":verify_asan_link_order=0");  // the stall library comes first
        start(inFront.isEmpty() ? cli : inFront, arguments,
              {{QStringLiteral("LD_PRELOAD"), QStringLiteral(DW_STALL_RENAME_LIBRARY)},
               {QStringLiteral("DW_TEST_STALLED_MARKER"), marker},
               {QStringLiteral("ASAN_OPTIONS"), asan}});
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(marker); })) << "never wrote";
        const QStringList writing = QDir(out).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(writing.size(), 1);
        ASSERT_TRUE(writing.first().startsWith(QStringLiteral(".talk_Slide1.jpg.")));
        ASSERT_FALSE(helpers().isEmpty());
    }

    // Sends signal and expects a clean end with 128 + signal.
    void signalProgram(int signal) {
        // An ended program's id is 0, and kill(0) would signal this test's whole group.
        ASSERT_EQ(program.state(), QProcess::Running) << "ended before the signal";
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    }

    void interruptAndExpectACleanEnd(int signal) {
        ASSERT_NO_FATAL_FAILURE(signalProgram(signal));
        ASSERT_TRUE(program.waitForFinished(30000)) << "did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(program.exitCode(), 128 + signal);
        EXPECT_TRUE(waitFor([&] { return helpers().isEmpty(); })) << "a helper was left";
        EXPECT_TRUE(entriesBelow(tmp).isEmpty())
            << "left in TMPDIR: " << entriesBelow(tmp).join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(Interrupt, TheCommandLineInTheMiddleOfAWriteLeavesNothingBehind) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalName(signal));
        ASSERT_NO_FATAL_FAILURE(startStalledInAWrite(signal));

        interruptAndExpectACleanEnd(signal);
        EXPECT_EQ(entriesBelow(out), QStringList()) << "the temporary file was left";
        EXPECT_EQ(program.readAllStandardError(), QByteArray()) << "an interrupt is no failure";
    }
}

TEST_F(Interrupt, ASignalIgnoredAtTheStartStaysIgnored) {
    // nohup starts the command line with SIGHUP ignored: a hang-up must not end it.
    ASSERT_NO_FATAL_FAILURE(startStalledInAWrite(0, QStringLiteral("nohup")));
    ASSERT_NO_FATAL_FAILURE(signalProgram(SIGHUP));
    ASSERT_FALSE(program.waitForFinished(1000)) << "ended by an ignored SIGHUP";
    interruptAndExpectACleanEnd(SIGTERM);
}

TEST_F(Interrupt, TheCommandLineEndsAStoppedHelper) {
    const QString deck =
        work.write(QStringLiteral("talk.pptx"), syntheticDeckText(3, "hang-export 2\n"));
    start(qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-cli"),
          {QStringLiteral("--quiet"), QStringLiteral("-j"), QStringLiteral("1"),
           QStringLiteral("-o"), out, QStringLiteral("--"), deck});
    ASSERT_TRUE(
        waitFor([&] { return QFileInfo::exists(out + QStringLiteral("/talk_Slide1.jpg")); }));
    ASSERT_NO_FATAL_FAILURE(stopTheHelper());

    interruptAndExpectACleanEnd(SIGTERM);
    EXPECT_EQ(entriesBelow(out), QStringList{QStringLiteral("talk_Slide1.jpg")});
}

// SIGKILL leaves the program no time to end its helpers: a stopped one dies with it all the
// same, and the profile folders left behind go at the next start, but only folders of this
// user's whose owner has gone.
TEST_F(Interrupt, AfterSigkillAStoppedHelperDiesAndTheNextStartSweepsItsFolder) {
    const QString deck =
        work.write(QStringLiteral("talk.pptx"), syntheticDeckText(3, "hang-export 2\n"));
    const QString cli = qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-cli");
    start(cli, {QStringLiteral("--quiet"), QStringLiteral("-j"), QStringLiteral("1"),
                QStringLiteral("-o"), out, QStringLiteral("--"), deck});
    ASSERT_TRUE(
        waitFor([&] { return QFileInfo::exists(out + QStringLiteral("/talk_Slide1.jpg")); }));
    ASSERT_NO_FATAL_FAILURE(stopTheHelper());
    ASSERT_NO_FATAL_FAILURE(signalProgram(SIGKILL));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_TRUE(waitFor([&] { return helpers().isEmpty(); })) << "the stopped helper lives on";
    const QStringList left = QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(left.first().startsWith(QStringLiteral("dapplewick-office-")));

    // What the next start must leave alone.
    struct Folder {
        const char* name;
        bool ownerFile;
        bool ownerAlive;
        bool otherUser;
    };
    const std::vector<Folder> others = [] {
        std::vector<Folder> folders = {{"dapplewick-office-owner-alive", true, true, false},
                                       {"dapplewick-office-unmarked", false, false, false},
                                       {"not-dapplewick-office-abc", true, false, false}};
        if (geteuid() == 0)
            folders.push_back({"dapplewick-office-other-user", true, false, true});
        return folders;
    }();
    std::vector<UniqueFd> aliveOwners;
    for (const Folder& folder : others) {
        const QString path = work.mkdir(QStringLiteral("tmp/") + QLatin1String(folder.name));
        work.write(QStringLiteral("tmp/%1/user/registrymodifications.xcu")
                       .arg(QLatin1String(folder.name)));
        if (folder.ownerFile) {
            const QByteArray owner = QFile::encodeName(path + QStringLiteral("/owner.lock"));
            UniqueFd fd(::open(owner.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
            ASSERT_TRUE(fd.valid());
            if (folder.ownerAlive) {
                ASSERT_EQ(flock(fd.get(), LOCK_EX), 0);
                aliveOwners.push_back(std::move(fd));
            }
        }
        if (folder.otherUser) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
    }

    const QString next = work.write(QStringLiteral("next.pptx"), syntheticDeckText(1));
    const ProgramRun run =
        runCli({QStringLiteral("--quiet"), QStringLiteral("-o"), out, next}, work.path(),
               {{QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("synthetic")},
                {QStringLiteral("TMPDIR"), tmp}});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList kept;
    for (const Folder& folder : others)
        kept << QLatin1String(folder.name);
    kept.sort();
    EXPECT_EQ(QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), kept);
}

TEST_F(Interrupt, TheWindowEndsItsHelpers) {
    const QString window = qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick");
    if (!QFileInfo::exists(window)) {
        GTEST_SKIP() << "the window is not built";
    }
    const QString home = work.mkdir(QStringLiteral("home"));
    const QString runtime = work.mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start(window, {},
          {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
           {QStringLiteral("HOME"), home},
           {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")},
           {QStringLiteral("XDG_RUNTIME_DIR"), runtime}});
    // The start-up check leaves one warm helper; stopped, it would never end by itself.
    ASSERT_NO_FATAL_FAILURE(stopTheHelper());

    interruptAndExpectACleanEnd(SIGTERM);
}

}  // namespace
}  // namespace dw::test
