// In every mode, the run writes the mode's own pictures and nothing else: other files in the
// output folder keep their bytes and times, names of other modes' pictures included. A
// picture that fails to write leaves no partial file, and an earlier file of its name stays.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <utime.h>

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

// Names a careless converter might write, delete or reuse when it converts q.pptx.
const QStringList kBystanders = {
    QStringLiteral("q.jpg"),
    QStringLiteral("q_Slide1.jpg"),
    QStringLiteral("q_Slide2.jpg"),
    QStringLiteral("q_Slide3.jpg"),
    QStringLiteral("q_Slide4.jpg"),
    QStringLiteral("q_Slide1.bmp"),
    QStringLiteral("q_Slide2.bmp"),
    QStringLiteral("q_Slide3.bmp"),
    QStringLiteral("q.bmp"),
    QStringLiteral("q_Slide1.JPG"),
    QStringLiteral("Q_Slide1.jpg"),
    QStringLiteral("q_slide1.jpg"),
    QStringLiteral("q_Slide01.jpg"),
    QStringLiteral("q_Slide1.png"),
    QStringLiteral("q_Slide1.jpg.tmp"),
    QStringLiteral(".q_Slide1.jpg.AbC123"),
    QStringLiteral(".q.jpg.XXXXXX"),
    QStringLiteral("q .jpg"),
    QStringLiteral("other_Slide1.jpg"),
    QStringLiteral("q.jpeg"),
    QStringLiteral("sub/q_Slide1.jpg"),
    QStringLiteral("sub/q.jpg"),
    QStringLiteral("q.pptx.jpg"),
    QStringLiteral("Slide1.jpg"),
};

// One conversion mode as the tests run it: the mode text set on the window, the input answer if
// the mode asks for one, and the names whose bytes that mode must replace.
struct ModeCase {
    QString mode;
    QString x;  // the answer to "Enter X: "
    QStringList writes;
};

// Built once on first call and shared by both tests; every name in writes is also a bystander, so
// a picture written under any name not listed there shows up as a new file.
const std::vector<ModeCase>& modeCases() {
    static const std::vector<ModeCase> cases = {
        {kModeEachSlide,
         {},
         {QStringLiteral("q_Slide1.jpg"), QStringLiteral("q_Slide2.jpg"),
          QStringLiteral("q_Slide3.jpg")}},
        {kModeAllSlidesOneImage, {}, {QStringLiteral("q.jpg")}},
        {kModeFirstSlide, {}, {QStringLiteral("q_Slide1.jpg")}},
        {kModeSecondSlide, {}, {QStringLiteral("q_Slide2.jpg")}},
        {kModeXSlide, QStringLiteral("3"), {QStringLiteral("q_Slide3.jpg")}},
    };
    return cases;
}

// Files of the past: placeholder bytes and a time long ago, so any touch shows.
void plantBystanders(const TempFolder& folder, const QString& under) {
    // Planting again in a folder that already holds these names truncates each file back to its
    // placeholder bytes, which undoes pictures an earlier mode wrote next to the source.
    for (const QString& name : kBystanders) {
        // Names with a slash, such as sub/q.jpg, land in a subfolder that write creates first; the
        // full path it returns is what utime is given.
        const QString path = folder.write(under + name, "placeholder of " + name.toUtf8());
        const QByteArray native = QFile::encodeName(path);
        const utimbuf old{1000000000, 1000000000};
        ::utime(native.constData(), &old);
    }
}

// Each test gets a fresh fixture: a source folder with q.pptx, an output folder, and a dialog
// recorder whose history run() clears before each run.
class Untouched : public ::testing::Test {
  protected:
    TempFolder src;
    TempFolder out;
    ScriptedDialogs dialogs;
    RunWindow window;
    std::unique_ptr<PresentationAppFactory> factory;

    // The synthetic backend runs the helper program found under DW_BIN_DIR; the window lists the
    // one deck and names out as its folder, while mode and option1 are set per pass.
    void SetUp() override {
        OfficeOptions options;
        options.backend = kSyntheticBackend;
        options.helperProgram =
            qEnvironmentVariable("DW_BIN_DIR") + QStringLiteral("/dapplewick-office-synthetic");
        factory = makePresentationAppFactory(options);
        window.list << src.write(QStringLiteral("q.pptx"), syntheticDeckText(3, {}, 640, 360));
        window.folder = out.path();
    }

    // Builds a new scheduler and ConversionRun on each call, starts saving and pumps events until
    // the run ends; a run that outlasts waitFor's two minutes fails the expectation.
    void run(const ModeCase& c) {
        window.mode = c.mode;
        // Clearing the history makes errors() and messages() speak of this run only; a mode whose
        // x is empty prepares no input answer.
        dialogs.shown.clear();
        if (!c.x.isEmpty()) {
            dialogs.inputAnswers = {c.x};
        }
        RenderScheduler scheduler(*factory, RenderSchedulerOptions{2});
        ConversionRun conversion(dialogs, *factory, scheduler, window, window);
        conversion.startSaving();
        EXPECT_TRUE(test::waitFor([&] { return !conversion.running(); }));
    }
};

// Runs every mode twice, once into out and once beside the source in src, and checks that each
// planted file either kept its recorded state or, if the mode writes it, became a decodable JPEG.
TEST_F(Untouched, EveryModeWritesOnlyItsOwnPictures) {
    for (const bool beside : {false, true}) {
        for (const ModeCase& c : modeCases()) {
            SCOPED_TRACE(c.mode.toStdString() + (beside ? " / next to the source" : " / folder"));
            // Beside the source the pictures land in src, next to q.pptx, so src is then the
            // folder planted and compared.
            const TempFolder& target = beside ? src : out;
            // out is emptied and made again on every pass, even when src is the target, so nothing
            // an earlier mode wrote there is left over.
            QDir(out.path()).removeRecursively();
            QDir().mkpath(out.path());
            plantBystanders(target, QString());
            const auto before = snapshot(target.path());
            // option1 true means into the folder, so the beside pass turns it off.
            window.option1 = !beside;
            run(c);
            EXPECT_TRUE(dialogs.errors().isEmpty())
                << dialogs.errors().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});

            const auto after = snapshot(target.path());
            for (const auto& [name, state] : before) {
                ASSERT_EQ(after.count(name), 1u) << name.toStdString() << " was removed";
                // A written name must have new bytes that decode as a JPEG; every other planted
                // name must compare equal to its earlier state.
                if (c.writes.contains(name)) {
                    EXPECT_NE(after.at(name).sha1, state.sha1) << name.toStdString();
                    EXPECT_FALSE(decodeJpeg(target.file(name)).isNull()) << name.toStdString();
                } else {
                    EXPECT_EQ(after.at(name), state) << name.toStdString() << " was touched";
                }
            }
            // Every name after the run must have been planted; the only allowed exception is
            // q.pptx in the beside pass, the deck itself.
            for (const auto& [name, state] : after) {
                EXPECT_TRUE(before.count(name) == 1 || (beside && name == QStringLiteral("q.pptx")))
                    << name.toStdString() << " appeared";
            }
        }
    }
}

// The file size limit makes every write fail part way, the way a full disk does.
class FileSizeLimit {
  public:
    // Lowers only the soft limit, keeping the hard one from saved_, and ignores SIGXFSZ first, so
    // a write past the limit fails with an error instead of ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the saved limits and the earlier SIGXFSZ handler, so the limit holds only while
    // the object lives.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }
    // Copying is removed so the limits and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t previous_;
};

// Each mode runs with every file capped at 512 bytes while writing into out, whose bystanders
// include the very names the mode would write.
TEST_F(Untouched, AFailedWriteLeavesNoPartFileAndKeepsTheEarlierOne) {
    for (const ModeCase& c : modeCases()) {
        SCOPED_TRACE(c.mode.toStdString());
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        // Planting happens before the limit is set, and each placeholder is far below 512 bytes
        // anyway.
        plantBystanders(out, QString());
        const auto before = snapshot(out.path());
        {
            const FileSizeLimit limit(512);
            run(c);
        }
        const QStringList errors = dialogs.errors();
        // One error report per picture the mode tries: three for the each-slide mode, one for the
        // others, and the run still ends with Done.
        ASSERT_EQ(errors.size(), c.writes.size());
        for (const QString& error : errors) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot save the image. GDI+ Error:7")))
                << error.toStdString();
        }
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Done.")});
        // The whole folder equals its earlier snapshot, so the failed pictures neither left new
        // files nor replaced the planted ones of their names.
        EXPECT_EQ(snapshot(out.path()), before);
    }
}

}  // namespace
}  // namespace dw::test
