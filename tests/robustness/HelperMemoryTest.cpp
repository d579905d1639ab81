// A presentation that makes its helper take more memory than a helper is allowed, in the
// middle of a list, through dapplewick-cli with the synthetic helper: that helper is ended, the
// file's report says so, and the next file converts in a fresh helper. Past the limit while
// opening, the file fails as any presentation that cannot be opened does (the steps after
// the open are reported too); past it while rendering a slide, the rest of the file is given
// up in that one report (every later slide would cost a fresh helper and end the same way).
#include <gtest/gtest.h>

#include <QDir>

#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

TEST(HelperMemory, AHelperPastItsLimitCostsThatFileAndTheRunGoesOn) {
    const QString tooMuch = u"The presentation needs more memory than allowed (200 MB)."_s;
    const struct {
        const char* what;
        QByteArray line;
        QStringList reports;
        QStringList bPictures;  // what is left of the greedy deck
    } cases[] = {
        {"while opening", "allocate-open 400\n", {tooMuch}, {}},
        {"while rendering slide 2",
         "allocate-export 2 400\n",
         {u"The presentation needs more memory than allowed (200 MB). The rest of the "
          u"presentation is given up (2 slides from slide 2 on)."_s},
         {u"b_Slide1.jpg"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        const QString tmp = work.mkdir(u"tmp"_s);
        const QString out = work.mkdir(u"out"_s);
        QStringList decks;
        decks << work.write(u"decks/a.pptx"_s, syntheticDeckText(2))
              << work.write(u"decks/b.pptx"_s, syntheticDeckText(3, c.line))
              << work.write(u"decks/c.pptx"_s, syntheticDeckText(2));
        const ProgramRun run =
            runCli(QStringList{u"--quiet"_s, u"-j"_s, u"1"_s, u"-o"_s, out} + decks, work.path(),
                   {{u"DW_OFFICE_BACKEND"_s, u"synthetic"_s},
                    {u"DW_OFFICE_MEMORY_MB"_s, u"200"_s},
                    {u"TMPDIR"_s, tmp}});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(cliReportDescriptions(run.err), c.reports) << run.err.toStdString();
        QStringList expected = QStringList{u"a_Slide1.jpg"_s, u"a_Slide2.jpg"_s, u"c_Slide1.jpg"_s,
                                           u"c_Slide2.jpg"_s} +
                               c.bPictures;
        expected.sort();
        EXPECT_EQ(entriesBelow(out), expected);
        EXPECT_TRUE(processesWithEnvironmentEntry(u"TMPDIR"_s, tmp).isEmpty());
        EXPECT_TRUE(entriesBelow(tmp).isEmpty()) << entriesBelow(tmp).join(u", "_s).toStdString();
    }
}

}  // namespace
}  // namespace dw::test
