/*
 * Tests the checks run before a conversion: whether the presentation application starts through an
 * OfficeAppFactory, whether an instance is already running, and the yes/no warning shown when one
 * is. Each test builds a factory from OfficeOptions, choosing the synthetic backend or the
 * LibreOffice backend with a helper program path and a LibreOfficeSearch. ScriptedDialogs records
 * each dialog with its kind and text, and answers yes/no questions from a queue. Message texts are
 * compared word for word, with "\r\r" separating the fixed message from the reason.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/run/ApplicationChecks.h"
#include "helpers/OfficeAppFactory.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

// Fixed head of the not-installed message. The reason follows it after "\r\r".
const QString kNotInstalled = QStringLiteral(
    "PowerPoint is not installed on this computer. You need to have it installed to use this "
    "software without error.");
// The exact question text, with its mix of "\r" and "\r\n" breaks kept as is.
const QString kWarning = QStringLiteral(
    "PowerPoint may be open. It is recommended that you close PowerPoint first.\r"
    "Use Ctrl+Alt+Del > Task Manager > POWERPNT.EXE if necessary.\r\n\r\n"
    "Would you like to proceed anyway?");

// A factory on the synthetic backend. running is the name the running instance reports; nullopt
// means none runs.
OfficeAppFactory synthetic(std::optional<QString> running = std::nullopt) {
    OfficeOptions options;
    options.backend = kSyntheticBackend;
    options.runningInstance = std::move(running);
    return OfficeAppFactory(options);
}

TEST(ApplicationChecksTest, InstalledWhenAHelperStarts) {
    auto factory = synthetic();
    test::ScriptedDialogs dialogs;
    EXPECT_TRUE(checkPresentationAppStarts(factory, dialogs));
    EXPECT_TRUE(dialogs.shown.empty());
}

// An empty LibreOfficeSearch finds no LibreOffice. The single message is kNotInstalled, then the
// reason and an apt install hint.
TEST(ApplicationChecksTest, NotInstalledShowsTheMessageWithTheReasonAfterIt) {
    test::TempFolder temp;
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.helperProgram = temp.file(QStringLiteral("dapplewick-office"));
    options.libreOfficeSearch = LibreOfficeSearch{};  // looks nowhere: LibreOffice is missing
    {
        OfficeAppFactory factory(options);
        test::ScriptedDialogs dialogs;
        EXPECT_FALSE(checkPresentationAppStarts(factory, dialogs));
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages().front().startsWith(
            kNotInstalled + QStringLiteral("\r\rLibreOffice Impress was not found; ")))
            << dialogs.messages().front().toStdString();
        EXPECT_TRUE(dialogs.messages().front().contains(
            QStringLiteral("sudo apt install libreoffice-impress")));
    }
    // LibreOffice is there, the helper program is not.
    options.libreOfficeSearch->given = temp.mkdir(QStringLiteral("lo/program"));
    temp.write(QStringLiteral("lo/program/libmergedlo.so"));
    temp.write(QStringLiteral("lo/share/registry/impress.xcd"));
    OfficeAppFactory factory(options);
    test::ScriptedDialogs dialogs;
    EXPECT_FALSE(checkPresentationAppStarts(factory, dialogs));
    EXPECT_EQ(dialogs.messages(),
              QStringList{kNotInstalled + QStringLiteral("\r\rThe presentation application could "
                                                         "not be started: \"%1\" (No such file "
                                                         "or directory).")
                                              .arg(options.helperProgram)});
}

// The script answers READY with the length and value of DW_LIBREOFFICE_PROGRAM, then DONE to one
// request. defaultProperty returns that value, showing the program folder found under optFolder
// reached the helper's environment.
TEST(ApplicationChecksTest, TheLibreOfficeFoundIsHandedToTheHelper) {
    // A helper that gives DW_LIBREOFFICE_PROGRAM as its name, then waits to be told to quit.
    test::TempFolder temp;
    const QString helper = temp.write(
        QStringLiteral("helper.sh"),
        "#!/bin/sh\nv=\"$DW_LIBREOFFICE_PROGRAM\"\nprintf 'READY %d\\n%s' \"${#v}\" \"$v\"\n"
        "read -r request\nprintf 'DONE\\n'\n");
    // Without owner execute permission the script could not be started as a program.
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    temp.write(QStringLiteral("opt/libreoffice24.2/program/libmergedlo.so"));
    temp.write(QStringLiteral("opt/libreoffice24.2/share/registry/impress.xcd"));

    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.helperProgram = helper;
    options.libreOfficeSearch = LibreOfficeSearch{};
    options.libreOfficeSearch->optFolder = temp.file(QStringLiteral("opt"));
    OfficeAppFactory factory(options);
    const std::unique_ptr<PresentationApp> app = factory.create(kPresentationClassName);
    EXPECT_EQ(app->defaultProperty(), temp.file(QStringLiteral("opt/libreoffice24.2/program")));
}

// Only the exact default property "Microsoft PowerPoint" counts as running. A version suffix,
// lower case, or an empty name do not.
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

// Nothing running gives false with no dialog. Otherwise one yes/no question is asked, and the
// result is true only when the user answers no, declining to proceed.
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
        EXPECT_EQ(warnPowerPointOpen(factory, dialogs), !yes);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("yesno"));
        EXPECT_EQ(dialogs.shown[0].text, kWarning);
    }
}

}  // namespace
}  // namespace dw
