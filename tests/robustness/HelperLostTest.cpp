// A helper lost by bad luck (killed or stopped from outside) as it starts, as it opens a
// presentation, or as it opens one again after the helper before it died: a fresh helper
// gets one more try before the file is given up, with one and with two helpers. Lost twice
// over, the rest of the file is given up in one report that says why. The synthetic helper
// meets its fate as DW_SYNTHETIC_FATES says (SyntheticFate.h).
#include <gtest/gtest.h>

#include <QDir>

#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

constexpr int kSlides = 8;
const QString kStopped = u"The presentation application stopped unexpectedly."_s;

QStringList pictures(const QList<int>& slides) {
    QStringList names;
    for (const int n : slides)
        names << u"talk_Slide%1.jpg"_s.arg(n);
    names.sort();
    return names;
}

QList<int> allBut(const QList<int>& missing) {
    QList<int> slides;
    for (int n = 1; n <= kSlides; ++n) {
        if (!missing.contains(n))
            slides << n;
    }
    return slides;
}

TEST(HelperLost, AFreshHelperGetsOneMoreTryAtStartOpenAndReopen) {
    const QString givenUp =
        u"The presentation could not be opened again after the presentation application was "
        u"lost (The presentation application stopped unexpectedly). The rest of it is given up "
        u"(5 slides from slide 4 on)."_s;
    struct Case {
        const char* what;
        QByteArray deckLine;
        // One fate a helper, in the order they start; with one helper and with two. Of two,
        // either may start first, and on a busy machine the first one's successor may start
        // before the second: so a fate that must meet the first helper to open the deck
        // names only the first to start.
        QByteArray fatesOne, fatesTwo;
        QStringList reports;
        QList<int> written;
        bool oneHelperOnly = false;
    };
    const Case cases[] = {
        {"killed as it starts", {}, "start kill\n", "start kill\n", {}, allBut({})},
        {"stopped as it starts", {}, "start stop\n", "start stop\n", {}, allBut({})},
        {"killed as it opens", {}, "open kill\n", "open kill\n", {}, allBut({})},
        {"stopped as it opens", {}, "open stop\n", "open stop\n", {}, allBut({})},
        // Slide 3 kills its helper; the helper that takes over is lost as it opens the deck.
        {"killed as it opens again",
         "crash-export 3\n",
         "none\nopen kill\n",
         "none\nnone\nopen kill\n",
         {kStopped},
         allBut({3})},
        {"stopped as it opens again",
         "crash-export 3\n",
         "none\nopen stop\n",
         "none\nnone\nopen stop\n",
         {kStopped},
         allBut({3})},
        // With two helpers the other one may have the deck open and go on with it.
        {"lost twice as it opens again",
         "crash-export 3\n",
         "none\nopen kill\nopen kill\n",
         {},
         {kStopped, givenUp},
         {1, 2},
         true},
    };
    for (const Case& c : cases) {
        for (const int jobs : {1, 2}) {
            if (c.oneHelperOnly && jobs == 2)
                continue;
            SCOPED_TRACE(std::string(c.what) + ", -j " + std::to_string(jobs));
            TempFolder work;
            const QString tmp = work.mkdir(u"tmp"_s);
            const QString out = work.mkdir(u"out"_s);
            const QString deck = work.write(u"talk.pptx"_s, syntheticDeckText(kSlides, c.deckLine));
            const QString fates = work.write(u"fates"_s, jobs == 1 ? c.fatesOne : c.fatesTwo);
            // A deadline short enough to find a stopped helper soon, long enough that a
            // busy machine's slow start is not taken for one.
            const ProgramRun run = runCli({u"--quiet"_s, u"--timeout"_s, u"2"_s, u"-j"_s,
                                           QString::number(jobs), u"-o"_s, out, deck},
                                          work.path(),
                                          {{u"DW_OFFICE_BACKEND"_s, u"synthetic"_s},
                                           {u"DW_SYNTHETIC_FATES"_s, fates},
                                           {u"TMPDIR"_s, tmp}},
                                          60);
            EXPECT_FALSE(run.crashed);
            EXPECT_EQ(run.exitCode, c.reports.isEmpty() ? 0 : 1) << run.err.toStdString();
            EXPECT_EQ(cliReportDescriptions(run.err), c.reports) << run.err.toStdString();
            EXPECT_EQ(entriesBelow(out), pictures(c.written));
            EXPECT_TRUE(processesWithEnvironmentEntry(u"TMPDIR"_s, tmp).isEmpty());
            EXPECT_TRUE(entriesBelow(tmp).isEmpty())
                << entriesBelow(tmp).join(u", "_s).toStdString();
        }
    }
}

}  // namespace
}  // namespace dw::test
