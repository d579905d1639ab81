// Every deck of the shared corpus through dapplewick-cli with LibreOffice, its helpers in
// their jail: converted, or each failure reported and the run ended with status 1 (and not
// converted without the jail either); no crash, no helper left running, nothing left in
// TMPDIR, no stray output. The 2000-slide deck has a sweep of its own
// (CorpusSweepLargeTest.cpp), outside CI.
#include <gtest/gtest.h>

#include <cstdio>

#include "CorpusSweep.h"
#include "RobustnessSupport.h"
#include "support/TempFolder.h"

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
        expectJailed();
    }
    // The helpers have every protection this system offers; the sweep says which it lacks.
    static void expectJailed() {
        TempFolder work;
        const ProgramRun version =
            runCli({QStringLiteral("--version")}, work.path(),
                   {{QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("libreoffice")}});
        for (const auto& [key, inForce] :
             {std::pair{"filesystem", "landlock ABI "}, std::pair{"syscalls", "seccomp filter"}}) {
            const QString line = QStringLiteral("\n  %1: ").arg(QLatin1String(key));
            const qsizetype at = version.out.indexOf(line);
            ASSERT_GE(at, 0) << version.out.toStdString();
            const QString value =
                version.out.mid(at + line.size()).section(QLatin1Char('\n'), 0, 0);
            if (!value.startsWith(QLatin1String(inForce))) {
                std::printf("note: the sweep runs without %s: %s\n", key, qPrintable(value));
                EXPECT_TRUE(value.startsWith(QStringLiteral("not available, because ")));
            }
        }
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
