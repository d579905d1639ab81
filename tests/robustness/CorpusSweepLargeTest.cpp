// The corpus decks of a thousand slides and more, in both modes: too slow for CI, so this
// runs only when DW_SWEEP_LARGE=1 (ctest -L robustness-large). A stitched picture of 2000
// slides is far beyond what a JPEG can hold: it must be refused with a report, before any
// large allocation.
#include <gtest/gtest.h>

#include "CorpusSweep.h"
#include "RobustnessSupport.h"

namespace dw::test {
namespace {

TEST(CorpusSweepLarge, ThousandsOfSlides) {
    if (qEnvironmentVariable("DW_SWEEP_LARGE") != QStringLiteral("1")) {
        GTEST_SKIP() << "set DW_SWEEP_LARGE=1 to sweep the largest decks (about four minutes)";
    }
    const QString corpus = corpusFolder();
    if (corpus.isEmpty()) {
        GTEST_SKIP() << "no corpus (../shared/corpus or DW_CORPUS)";
    }
    std::vector<CorpusDeck> large;
    for (const CorpusDeck& deck : readCorpusManifest(corpus)) {
        if (deck.manifestSlides.value_or(0) >= 1000) {
            large.push_back(deck);
        }
    }
    ASSERT_FALSE(large.empty());
    std::vector<SweepRow> rows;
    for (const QString& mode : {QStringLiteral("each"), QStringLiteral("all")}) {
        for (const SweepRow& row : sweepCorpus(corpus, large, mode, 3000)) {
            rows.push_back(row);
        }
    }
    publishSweepTable(rows, QStringLiteral("large"));
    for (const SweepRow& row : rows) {
        EXPECT_TRUE(row.problems.isEmpty())
            << row.file.toStdString() << " (" << row.mode.toStdString()
            << "): " << row.problems.join(QStringLiteral("; ")).toStdString();
    }
}

}  // namespace
}  // namespace dw::test
