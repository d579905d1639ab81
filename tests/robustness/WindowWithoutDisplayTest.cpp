// The window started where no display can be reached: one line that says so and names the
// command line, and the status of a usage error, instead of Qt's abort.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

// The window program, started where no display can be reached.
class WindowWithoutDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFileInfo::exists(window_)) {
            GTEST_SKIP() << "the window is not built";
        }
    }
    // Runs it with arguments until it ends (within 30 s).
    void run(QProcess& program, const QStringList& arguments) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        program.setProcessEnvironment(env);
        program.start(window_, arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
    }

    const QString window_ = qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick"_s;
};

TEST_F(WindowWithoutDisplay, SaysSoInOneLineAndEndsWithTwo) {
    QProcess program;
    run(program, {});
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(err,
              u"dapplewick: the window needs a display and none could be reached; %1 "
              u"converts presentations without one.\n"_s.arg(
                  QFileInfo(qEnvironmentVariable("DW_BIN_DIR") + u"/dapplewick-cli"_s)
                      .canonicalFilePath()));
}

// --help and --version print and end without a window, so without a display too.
TEST_F(WindowWithoutDisplay, HelpAndVersionPrintWithoutOne) {
    const struct {
        QStringList arguments;
        QString starts;
    } cases[] = {{{u"--help"_s}, u"Usage: dapplewick [FILE|FOLDER]...\n"_s},
                 {{u"-h"_s}, u"Usage: dapplewick"_s},
                 {{u"--version"_s}, u"dapplewick "_s},
                 {{u"deck.pptx"_s, u"-V"_s}, u"dapplewick "_s}};
    for (const auto& c : cases) {
        QProcess program;
        run(program, c.arguments);
        EXPECT_EQ(program.exitCode(), 0) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardOutput()).startsWith(c.starts))
            << c.arguments.join(u' ').toStdString();
    }
}

}  // namespace
}  // namespace dw::test
