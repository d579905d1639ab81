// The run report: what each file's entry says, what hangs under it, and the summary line.
#include <gtest/gtest.h>

#include "app/report/RunReport.h"

namespace dw {
namespace {

// Builds a step failure at a fixed location; consequence true turns it into a follow-on line under
// the cause, as the first test shows.
StepFailure failure(const char* description, int step, bool consequence = false) {
    StepFailure f;
    f.description = QLatin1String(description);
    f.location = QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.SaveEachSlideAsImage ");
    f.step = step;
    f.consequence = consequence;
    return f;
}

// A result for /decks/N.pptx with pictures /out/N_Slide1.jpg up to the given count; its status is
// left at the FileResult default.
FileResult converted(int index, int pictures) {
    FileResult r;
    r.index = index;
    r.path = QStringLiteral("/decks/%1.pptx").arg(index);
    for (int i = 1; i <= pictures; ++i) {
        r.pictures << QStringLiteral("/out/%1_Slide%2.jpg").arg(index).arg(i);
    }
    return r;
}

// The same path with no pictures, marked Failed and carrying the given failures in order.
FileResult failed(int index, std::vector<StepFailure> failures) {
    FileResult r = converted(index, 0);
    r.status = FileResult::Status::Failed;
    r.failures = std::move(failures);
    return r;
}

// n list paths numbered from 0, the same paths converted() and failed() give, so each result's
// index matches its list entry.
QStringList files(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i) {
        list << QStringLiteral("/decks/%1.pptx").arg(i);
    }
    return list;
}

// Only the failure without consequence becomes the cause; the two consequences hang under it as
// follow-on lines.
TEST(WindowRunReport, AFailedFileShowsItsCauseWithTheFollowOnsUnderIt) {
    RunReport report;
    report.begin(files(1));
    report.fileFinished(failed(0, {failure("Sealed.\r\nThe file is damaged.", 122),
                                   failure("No presentation is open.", 124, true),
                                   failure("No presentation is open.", 126, true)}));
    const ReportEntry& entry = report.entries().front();
    EXPECT_EQ(entry.outcome, ReportEntry::Outcome::Failed);
    // Only the description's first line, before the CR LF, reaches the outcome text.
    EXPECT_EQ(entry.outcomeText(), QStringLiteral("failed: Sealed."));
    // The detail keeps the part of the location after its last dot, without the trailing space,
    // and adds the step, 122 here.
    EXPECT_EQ(entry.causeDetail, QStringLiteral("SaveEachSlideAsImage, step 122"));
    ASSERT_EQ(entry.lines.size(), 2U);
    EXPECT_EQ(entry.lines[0].kind, ReportLine::Kind::FollowOn);
    // Each follow-on line is its description followed by its step in parentheses.
    EXPECT_EQ(entry.lines[0].text, QStringLiteral("No presentation is open. (step 124)"));
}

TEST(WindowRunReport, ADeckDrawnWithOtherFontsSaysSoAndListsThem) {
    RunReport report;
    report.begin(files(2));
    FileResult substituted = converted(0, 2);
    // Each entry names the font asked for, then two lists and a kind; only the Compatible and
    // Substituted entries lead to lines.
    substituted.fonts = FontReport{{{QStringLiteral("Arial"), {QStringLiteral("Arial")},
                                     {QStringLiteral("Arial")}, FontKind::Present},
                                    {QStringLiteral("Calibri"), {QStringLiteral("Carlito")},
                                     {QStringLiteral("Carlito")}, FontKind::Compatible},
                                    {QStringLiteral("Segoe UI"), {QStringLiteral("DejaVu Sans")},
                                     {QStringLiteral("DejaVu Sans")}, FontKind::Substituted}},
                                   0};
    report.fileFinished(substituted);
    FileResult present = converted(1, 1);
    present.fonts = FontReport{{{QStringLiteral("Arial"), {QStringLiteral("Arial")},
                                 {QStringLiteral("Arial")}, FontKind::Present}},
                               0};
    report.fileFinished(present);

    QStringList lines;
    for (const ReportLine& line : report.entries()[0].lines) {
        EXPECT_EQ(line.kind, ReportLine::Kind::Font);
        lines << line.text;
    }
    // A headline for the substituted font comes first, then one line per font not present, in
    // listed order: compatible ones say same measures, substituted ones say text may reflow.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Segoe UI drawn as DejaVu Sans; text may reflow"),
                                  QStringLiteral("Calibri \u2192 Carlito (same measures)"),
                                  QStringLiteral("Segoe UI \u2192 DejaVu Sans (text may reflow)")}));
    // Fonts all there: nothing to say.
    EXPECT_TRUE(report.entries()[1].lines.empty());
}

TEST(WindowRunReport, TheSummaryCountsWhatBecameOfEveryFile) {
    struct Case {
        const char* name;
        std::vector<FileResult> results;  // in list order; files past them never started
        int files;
        bool stopped;
        const char* summary;
    };
    FileResult skipped = converted(2, 0);
    skipped.status = FileResult::Status::Skipped;
    // A file stopped midway: Failed and stopped, with 3 pictures already written.
    FileResult halfway = converted(1, 3);
    halfway.status = FileResult::Status::Failed;
    halfway.stopped = true;
    // Worked sums: 12 + 1 = 13 pictures; a single picture takes the singular; in the stopped case
    // 2 + 3 = 5 pictures count, though only file 0 counts as converted and the stopped file is not
    // listed as failed.
    const std::vector<Case> cases = {
        {"all converted",
         {converted(0, 12), converted(1, 1)},
         2,
         false,
         "2 converted, 13 pictures"},
        {"one picture", {converted(0, 1)}, 1, false, "1 converted, 1 picture"},
        {"failures and a skip",
         {converted(0, 4), failed(1, {failure("Torn.", 126)}), skipped},
         3,
         false,
         "1 converted, 4 pictures; 1 failed; 1 skipped"},
        {"stopped in the second of four",
         {converted(0, 2), halfway},
         4,
         true,
         "Stopped after 1 of 4 files: 1 converted, 5 pictures"},
        {"stopped before the first",
         {},
         3,
         true,
         "Stopped after 0 of 3 files: 0 converted, 0 pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunReport report;
        report.begin(files(c.files));
        // Each result is started before it is finished, as a run reports them.
        for (const FileResult& result : c.results) {
            report.fileStarted(result.index, result.path);
            report.fileFinished(result);
        }
        report.end(c.stopped);
        EXPECT_EQ(report.summary(), QLatin1String(c.summary));
    }
}

// File 0, started but never finished, reads stopped; files 1 and 2, never started, read not
// converted.
TEST(WindowRunReport, AStoppedRunMarksTheFileUnderWayAndThoseNeverReached) {
    RunReport report;
    report.begin(files(3));
    report.fileStarted(0, QStringLiteral("/decks/0.pptx"));
    report.end(true);
    EXPECT_EQ(report.entries()[0].outcomeText(), QStringLiteral("stopped"));
    EXPECT_EQ(report.entries()[1].outcomeText(),
              QStringLiteral("not converted (the run was stopped)"));
    EXPECT_TRUE(report.stopped());
    // No file finished with pictures, so wrotePictures is false.
    EXPECT_FALSE(report.wrotePictures());
}

TEST(WindowRunReport, LinesAddedLaterHangUnderTheirFile) {
    RunReport report;
    report.begin(files(2));
    int changed = -1;
    // changed keeps the index from the last entryChanged signal.
    QObject::connect(&report, &RunReport::entryChanged, [&](int index) { changed = index; });
    report.addLine(
        1, {ReportLine::Kind::Note, QStringLiteral("Arial was drawn with Liberation Sans")});
    // Index 7 is past the two entries: no line is added and changed stays at 1, so no signal
    // carried 7.
    report.addLine(7, {ReportLine::Kind::Note, QStringLiteral("no such file")});
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(report.entries()[1].lines.size(), 1U);
    EXPECT_TRUE(report.entries()[0].lines.empty());
}

}  // namespace
}  // namespace dw
