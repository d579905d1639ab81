// Every deck of the shared corpus through dapplewick-cli with LibreOffice: converted, or each
// failure reported and the run ended with status 1; no crash, no helper left running, nothing
// left in TMPDIR, no stray output. The 2000-slide deck has a sweep of its own
// (CorpusSweepLargeTest.cpp), outside CI.
#include <gtest/gtest.h>

#include "CorpusSweep.h"
#include "RobustnessSupport.h"

namespace dw::test {
namespace {

constexpr int kLargeDeckSlides = 1000;
constexpr int kStitchedUpTo = 60;

void expectSound(const std::vector<SweepRow>& rows) {
    for (const SweepRow& row : rows) {
        EXPECT_TRUE(row.problems.isEmpty())
            << row.file.toStdString() << " (" << row.mode.toStdString()
            << "): " << row.problems.join(QStringLiteral("; ")).toStdString();
    }
}

class CorpusSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        corpus = corpusFolder();
        if (corpus.isEmpty()) {
            GTEST_SKIP() << "no corpus (../shared/corpus or DW_CORPUS)";
        }
        decks = readCorpusManifest(corpus);
        ASSERT_FALSE(decks.empty());
    }
    std::vector<CorpusDeck> where(const std::function<bool(const CorpusDeck&)>& keep) const {
        std::vector<CorpusDeck> kept;
        std::copy_if(decks.begin(), decks.end(), std::back_inserter(kept), keep);
        return kept;
    }
    QString corpus;
    std::vector<CorpusDeck> decks;
};

TEST_F(CorpusSweep, EachSlideOfEveryDeck) {
    const auto rows = sweepCorpus(corpus, where([](const CorpusDeck& d) {
                                      return d.manifestSlides.value_or(0) < kLargeDeckSlides;
                                  }),
                                  QStringLiteral("each"), 300);
    publishSweepTable(rows, QStringLiteral("each"));
    expectSound(rows);
}

// Decks whose slide count is unknown (damaged, encrypted) go through too: they must fail
// cleanly. The manifest counts an ODF deck's pages twice.
TEST_F(CorpusSweep, AllSlidesAsOneImageUpTo60Slides) {
    const auto rows = sweepCorpus(
        corpus, where([](const CorpusDeck& d) {
            const bool odf = d.kind == QStringLiteral("odp") || d.kind == QStringLiteral("otp");
            return d.manifestSlides.value_or(0) / (odf ? 2 : 1) <= kStitchedUpTo;
        }),
        QStringLiteral("all"), 300);
    publishSweepTable(rows, QStringLiteral("all"));
    expectSound(rows);
}

}  // namespace
}  // namespace dw::test
