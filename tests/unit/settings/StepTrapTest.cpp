/*
 * Checks the exact layout of applicationErrorText: the description, CR LF, "in <location> at line
 * N", CR CR, then a request ending in supportAddress(). It also checks StepTrap, which runs each
 * numbered step on its own, reports a throwing step to a FailureSink, and lets later steps still
 * run. A Failure keeps its description, kind and detail. Other exceptions get a generic
 * description with the library's message as detail, std::bad_alloc becomes TooMuchMemory, and
 * ConsequentFailure sets the consequence flag. test() turns a throw into true and value() into the
 * given fallback.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "report/ErrorReport.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

namespace dw {
namespace {

TEST(ErrorReport, ExactText) {
    // The location constant supplies the procedure path right after "in ", with no space before
    // "at line".
    EXPECT_EQ(applicationErrorText(location::kChooseOutputFolder, 106, QStringLiteral("D")),
              QStringLiteral("D\r\nin Tarnwick2021/08/31.Form1.PushButton4_Click at line 106\r\r"
                             "Please email screenshot of this message to ") +
                  supportAddress());
    // An empty description still gives the line break, the location line and the request.
    EXPECT_TRUE(applicationErrorText(location::kCollectSubfolders, 100, QString())
                    .startsWith(QStringLiteral("\r\nin Brisvale2021/08/31.AddFolder."
                                               "GetSubDirectories2016 at line 100\r\r")));
    EXPECT_FALSE(supportAddress().isEmpty());
}

TEST(StepTrap, FailedStepIsReportedAndTheProcedureGoesOn) {
    test::ScriptedDialogs dialogs;
    // ScriptedDialogs records each error text instead of showing a dialog.
    StepTrap trap(dialogs, location::kCombineImages);
    QStringList ran;
    trap.step(100, [&] { ran << QStringLiteral("100"); });
    // step returns false when its body threw.
    EXPECT_FALSE(trap.step(102, [&] { throw Failure(QStringLiteral("first")); }));
    trap.step(104, [&] { ran << QStringLiteral("104"); });
    // A standard exception is trapped as well as a Failure.
    trap.step(106, [&] { throw std::runtime_error("second"); });
    trap.step(108, [&] { ran << QStringLiteral("108"); });

    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("100"), QStringLiteral("104"), QStringLiteral("108")}));
    ASSERT_EQ(dialogs.errors().size(), 2);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("first\r\n") +
                                               location::kCombineImages +
                                               QStringLiteral("at line 102\r\r")));
    // A library's own words are no description for a user.
    EXPECT_TRUE(
        dialogs.errors()[1].startsWith(QStringLiteral("An unexpected error occurred.\r\n")));
    // The generic description is still followed by the location and the failing line.
    EXPECT_TRUE(dialogs.errors()[1].contains(QStringLiteral("at line 106\r\r")));
}

// What a failure is and what a library said of it go with the report, for programs and logs.
TEST(StepTrap, ReportsCarryTheKindAndTheDetail) {
    // The sink keeps every StepFailure, so its fields can be compared directly rather than through
    // dialog text.
    struct Recorded : FailureSink {
        void report(const StepFailure& failure) override { failures.push_back(failure); }
        std::vector<StepFailure> failures;
    } sink;
    StepTrap trap(sink, location::kStartSaving);
    trap.step(100, [] {
        throw Failure(QStringLiteral("Sealed."), FailureKind::PasswordProtected)
            .setDetail(QStringLiteral("SfxBaseModel"));
    });
    // The library's message becomes the detail, never the description.
    trap.step(102, [] { throw std::out_of_range("basic_string::compare"); });
    trap.step(104, [] { throw std::bad_alloc(); });
    trap.step(106, [] { throw ConsequentFailure(QStringLiteral("No presentation is open.")); });
    ASSERT_EQ(sink.failures.size(), 4u);
    const auto told = [](const StepFailure& f) {
        return std::tuple(f.description, f.kind, f.detail, f.step, f.consequence);
    };
    EXPECT_EQ(told(sink.failures[0]),
              std::tuple(QStringLiteral("Sealed."), FailureKind::PasswordProtected,
                         QStringLiteral("SfxBaseModel"), 100, false));
    EXPECT_EQ(told(sink.failures[1]),
              std::tuple(QStringLiteral("An unexpected error occurred."), FailureKind::Other,
                         QStringLiteral("basic_string::compare"), 102, false));
    EXPECT_EQ(sink.failures[2].kind, FailureKind::TooMuchMemory);
    // Only ConsequentFailure sets the consequence flag; the Failure and std exception above leave
    // it false.
    EXPECT_TRUE(sink.failures[3].consequence);
}

TEST(StepTrap, FailedTestCountsAsPassedAndFailedValueGivesTheFallback) {
    test::ScriptedDialogs dialogs;
    StepTrap trap(dialogs, location::kMainWindowStartUp);
    // A test whose lambda returns true passes without a report.
    EXPECT_TRUE(trap.test(110, [] { return false || true; }));
    EXPECT_FALSE(trap.test(112, [] { return false; }));
    // A test that throws is reported and counted as true.
    EXPECT_TRUE(trap.test(114, []() -> bool { throw Failure(QStringLiteral("bad test")); }));
    // A value that throws is reported and the fallback 7 is returned.
    EXPECT_EQ(trap.value(116, 7, []() -> int { throw Failure(QStringLiteral("bad value")); }), 7);
    EXPECT_EQ(trap.value(118, 7, [] { return 3; }), 3);
    // The false result at 112 is not an error, so only 114 and 116 produce reports.
    ASSERT_EQ(dialogs.errors().size(), 2);
    EXPECT_TRUE(dialogs.errors()[0].contains(QStringLiteral("at line 114")));
    EXPECT_TRUE(dialogs.errors()[1].contains(QStringLiteral("at line 116")));
}

TEST(StepTrap, NestedUntrappedFailureIsReportedWithTheCallersStep) {
    test::ScriptedDialogs dialogs;
    StepTrap trap(dialogs, location::kStartSaving);
    // The lambda has no trap of its own, so its Failure reaches the step that called it.
    auto untrapped = [] { throw Failure(QStringLiteral("deep")); };
    trap.step(164, [&] { untrapped(); });
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(
        dialogs.errors()[0].contains(location::kStartSaving + QStringLiteral("at line 164")));
}

}  // namespace
}  // namespace dw
