/*
 * Checks the three PowerPoint checks through an OfficeAppFactory on the synthetic or LibreOffice
 * backend, with scripted dialogs that record what was shown. They test whether a helper can start,
 * whether a running instance is reported, and whether the warning dialog is shown and its answer
 * followed.
 */
#include <gtest/gtest.h>

#include "conversion/ApplicationChecks.h"
#include "conversion/presentation/OfficeAppFactory.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

const QString kNotInstalled = QStringLiteral(
    "PowerPoint is not installed on this computer. You need to have it installed to use this "
    "software without error.");
const QString kWarning = QStringLiteral(
    "PowerPoint may be open. It is recommended that you close PowerPoint first.\r"
    "Use Ctrl+Alt+Del > Task Manager > POWERPNT.EXE if necessary.\r\n\r\n"
    "Would you like to proceed anyway?");

OfficeAppFactory synthetic(std::optional<QString> running = std::nullopt) {
    OfficeOptions options;
    options.backend = kSyntheticBackend;
    options.runningInstance = std::move(running);
    return OfficeAppFactory(options);
}

TEST(ApplicationChecksTest, InstalledWhenAHelperStarts) {
    auto factory = synthetic();
    test::ScriptedDialogs dialogs;
    EXPECT_TRUE(checkPowerPointInstalled(factory, dialogs));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ApplicationChecksTest, NotInstalledShowsTheMessageAndSaysSo) {
    test::TempFolder temp;
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    // The helper program path lies in an empty temporary folder and is never created, so no helper
    // can start.
    options.helperProgram = temp.file(QStringLiteral("dapplewick-office"));
    OfficeAppFactory factory(options);
    test::ScriptedDialogs dialogs;
    EXPECT_FALSE(checkPowerPointInstalled(factory, dialogs));
    EXPECT_EQ(dialogs.messages(), QStringList{kNotInstalled});
}

// Only the exact string "Microsoft PowerPoint" counts as running; a suffix, other letter case, an
// empty string or no value does not.
TEST(ApplicationChecksTest, RunningOnlyForTheExactDefaultProperty) {
    const struct {
        std::optional<QString> running;
        bool expected;
    } cases[] = {
        {std::nullopt, false},
        {QStringLiteral("Microsoft PowerPoint"), true},
        {QStringLiteral("Microsoft PowerPoint 2016"), false},
        {QStringLiteral("microsoft powerpoint"), false},
        {QStringLiteral(""), false},
    };
    for (const auto& c : cases) {
        auto factory = synthetic(c.running);
        EXPECT_EQ(isPowerPointRunning(factory), c.expected)
            << c.running.value_or(QStringLiteral("none")).toStdString();
    }
    // LibreOffice: every helper has its own profile, so nothing is ever found running.
    OfficeOptions libre;
    libre.backend = kLibreOfficeBackend;
    OfficeAppFactory libreFactory(libre);
    EXPECT_FALSE(isPowerPointRunning(libreFactory));
}

TEST(ApplicationChecksTest, WarningAsksOnlyWhenRunningAndFollowsTheAnswer) {
    {
        auto factory = synthetic();
        test::ScriptedDialogs dialogs;
        EXPECT_FALSE(warnPowerPointOpen(factory, dialogs));
        EXPECT_TRUE(dialogs.shown.empty());
    }
    for (const bool yes : {true, false}) {
        auto factory = synthetic(QStringLiteral("Microsoft PowerPoint"));
        test::ScriptedDialogs dialogs;
        dialogs.yesNoAnswers.push_back(yes);
        // With an instance running, the single yes/no dialog is shown with the warning text, and
        // the result is the opposite of the answer. With nothing running, the result is false and
        // no dialog is shown.
        EXPECT_EQ(warnPowerPointOpen(factory, dialogs), !yes);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("yesno"));
        EXPECT_EQ(dialogs.shown[0].text, kWarning);
    }
}

}  // namespace
}  // namespace dw
