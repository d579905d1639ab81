// The pieces of the command line's batch runs: shares of a list, lists of paths, the report.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/PathListFile.h"
#include "cli/RunReport.h"
#include "cli/Shard.h"
#include "job/FileResult.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace dw::cli {
namespace {

using namespace Qt::StringLiterals;

// Only "K/N" with 1 <= K <= N parses; zero, K above N, a zero count, a sign, a third part, a
// leading space, letters and the empty text all give no shard.
TEST(Shard, ReadFromKOfN) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> shard;
    };
    for (const Case& c : std::vector<Case>{{"1/1", std::pair{1, 1}},
                                           {"3/4", std::pair{3, 4}},
                                           {"0/4", std::nullopt},
                                           {"5/4", std::nullopt},
                                           {"1/0", std::nullopt},
                                           {"-1/4", std::nullopt},
                                           {"1/4/2", std::nullopt},
                                           {" 1/4", std::nullopt},
                                           {"a/b", std::nullopt},
                                           {"", std::nullopt}}) {
        const std::optional<Shard> shard = Shard::parse(QString::fromLatin1(c.text));
        // Presence is compared before the fields, so a case fails whether the parse wrongly
        // succeeds or wrongly fails; index and count are checked only when both sides hold a
        // value.
        EXPECT_EQ(shard.has_value(), c.shard.has_value()) << c.text;
        if (shard && c.shard) {
            EXPECT_EQ(std::pair(shard->index, shard->count), *c.shard) << c.text;
        }
    }
}

// For each count, every one of 500 paths must be taken by exactly one index from 1 to count, and
// no share may be starved.
TEST(Shard, EveryPathFallsToExactlyOneShareWhateverItsNeighbours) {
    QStringList paths;
    for (int i = 0; i < 500; ++i) {
        // For example i = 9 gives "decks/2/talk 9.pptx"; neighbouring paths share one of seven
        // folders and differ only in their number.
        paths << QStringLiteral("decks/%1/talk %2.pptx").arg(i % 7).arg(i);
    }
    for (const int count : {1, 2, 3, 7}) {
        std::vector<int> perShare(static_cast<std::size_t>(count));
        for (const QString& path : paths) {
            int takers = 0;
            // Indexes run from 1 to count, while perShare is zero-based, hence index - 1.
            for (int index = 1; index <= count; ++index) {
                if (Shard{index, count}.takes(path)) {
                    ++takers;
                    ++perShare[static_cast<std::size_t>(index - 1)];
                }
            }
            EXPECT_EQ(takers, 1) << path.toStdString() << " of " << count;
        }
        // Spread, not lumped: every share gets a fair part of 500.
        for (const int n : perShare) {
            // Each share must hold more than half of an even split: for count 7, 500 / 7 = 71 and
            // 71 / 2 = 35, so every share needs at least 36 paths.
            EXPECT_GT(n, 500 / count / 2) << count;
        }
    }
    // The share is the path's alone: the same on every machine and in every run.
    EXPECT_EQ(Shard({1, 3}).takes(QStringLiteral("a/talk.pptx")),
              Shard({1, 3}).takes(QStringLiteral("a/talk.pptx")));
}

// Entries split on newlines, or on NULs when nul is set; empty entries are dropped, a CR before LF
// is removed, spaces and newlines inside NUL entries are kept, bytes are read as UTF-8, and an
// empty file is an empty list, not a failure.
TEST(PathList, LinesOrNulsAndEmptyEntriesSkipped) {
    test::TempFolder folder;
    struct Case {
        QByteArray bytes;
        bool nul;
        QStringList paths;
    };
    const std::vector<Case> cases = {
        {"a.pptx\nb c.ppt\n\nd.odp", false, {u"a.pptx"_s, u"b c.ppt"_s, u"d.odp"_s}},
        {"a.pptx\r\nb.ppt\r\n", false, {u"a.pptx"_s, u"b.ppt"_s}},
        {"line\nbreak.pptx\0 spaced .ppt\0\0"_ba, true, {u"line\nbreak.pptx"_s, u" spaced .ppt"_s}},
        {"\xc3\xa9t\xc3\xa9.pptx\n", false, {QStringLiteral("\u00e9t\u00e9.pptx")}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        QString why;
        // Each case rewrites the same file name, so no case reads an earlier case's bytes.
        const auto paths = readPathList(folder.write(QStringLiteral("list"), c.bytes), c.nul, &why);
        ASSERT_TRUE(paths) << why.toStdString();
        EXPECT_EQ(*paths, c.paths);
    }
    QString why;
    // A file that cannot be read gives an empty optional, with the reason written to why.
    EXPECT_FALSE(readPathList(folder.file(QStringLiteral("missing")), false, &why));
    EXPECT_FALSE(why.isEmpty());
}

// Opening the report twice and writing the same two results each time must append: four lines in
// the file, not two.
TEST(RunReport, OneJsonObjectALineAppended) {
    test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("report.jsonl"));
    FileResult converted;
    converted.path = QStringLiteral("/d/a \"quoted\".pptx");
    converted.slides = 2;
    converted.pictures = {QStringLiteral("/o/a_Slide1.jpg"), QStringLiteral("/o/a_Slide2.jpg")};
    converted.seconds = 1.5;
    FileResult failed;
    failed.path = QStringLiteral("/d/b.pptx");
    failed.status = FileResult::Status::Failed;
    failed.seconds = 0.25;
    // From this place text the report's procedure field keeps only "Procedure", as the check on
    // the first step shows.
    const QString place = QStringLiteral("in Here.Procedure ");
    failed.failures = {
        StepFailure::of(Failure(QStringLiteral("Damaged.")), place, 122),
        StepFailure::of(Failure(QStringLiteral("No presentation is open."), 91), place, 124, true)};
    for (int run = 0; run < 2; ++run) {
        QString why;
        const auto report = RunReport::open(file, &why);
        ASSERT_TRUE(report) << why.toStdString();
        EXPECT_TRUE(report->write(converted));
        EXPECT_TRUE(report->write(failed));
    }
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = in.readAll().split('\n');
    // The split yields five pieces because the last line ends with a newline, leaving an empty
    // piece after it.
    ASSERT_EQ(lines.size(), 5);  // four lines and the empty rest after the last
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(first.value(QStringLiteral("path")).toString(),
              QStringLiteral("/d/a \"quoted\".pptx"));
    EXPECT_EQ(first.value(QStringLiteral("status")).toString(), QStringLiteral("converted"));
    EXPECT_EQ(first.value(QStringLiteral("slides")).toInt(), 2);
    EXPECT_EQ(first.value(QStringLiteral("outputs")).toArray().size(), 2);
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("seconds")).toDouble(), 1.5);
    // lines[3] is the failed result written in the second run.
    const QJsonObject last = QJsonDocument::fromJson(lines[3]).object();
    EXPECT_EQ(last.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    // The causes as standard error tells them; every failed step, consequences marked.
    EXPECT_EQ(last.value(QStringLiteral("reports")).toArray(),
              QJsonArray{QStringLiteral("Damaged.")});
    // Every step failure is listed in order, each with its procedure, step number and consequence
    // flag.
    const QJsonArray steps = last.value(QStringLiteral("failures")).toArray();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].toObject().value(QStringLiteral("procedure")).toString(),
              QStringLiteral("Procedure"));
    EXPECT_EQ(steps[0].toObject().value(QStringLiteral("step")).toInt(), 122);
    EXPECT_FALSE(steps[0].toObject().value(QStringLiteral("consequence")).toBool());
    EXPECT_TRUE(steps[1].toObject().value(QStringLiteral("consequence")).toBool());
}

}  // namespace
}  // namespace dw::cli
