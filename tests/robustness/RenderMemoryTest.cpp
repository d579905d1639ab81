// A thousand large slides through dapplewick-cli with two helpers, the first slide hanging its
// helper until the deadline while the other helper runs ahead: the pictures rendered ahead of
// the conversion stay within the memory budget, so the program's peak is the budget plus its
// own working set, not the deck (without the budget it passes 1.5 GB here). In the stitched
// mode such a deck is refused from the slide sizes alone, before anything is rendered.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>

#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

constexpr int kSlides = 1000;
constexpr qint64 kSlideBytes = qint64{1024} * 768 * 4;  // 3 MB a slide, 3 GB the deck
constexpr qint64 kBudgetMb = 48;
// What the program holds besides the budget: Qt, the helpers' replies in flight, the picture
// being encoded.
constexpr qint64 kWorkingSetMb = 160;

// The address sanitizer keeps freed memory in quarantine and adds its shadow, so a resident
// size says nothing about the budget in that build; the run itself is still checked there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakIsMeaningful = false;
#else
constexpr bool kPeakIsMeaningful = true;
#endif

// The largest resident size of any child process this test has waited for, in MB.
qint64 peakChildMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

TEST(RenderMemory, AThousandLargeSlidesStayWithinTheBudget) {
    TempFolder src;
    TempFolder out;
    const QString deck =
        src.write(u"huge.pptx"_s, syntheticDeckText(kSlides, "hang-export 1\n", 1024, 768));
    const std::map<QString, QString> environment = {
        {u"DW_OFFICE_BACKEND"_s, u"synthetic"_s},
        {u"DW_RENDER_BUDGET_MB"_s, QString::number(kBudgetMb)},
    };

    // Two helpers, the deck into out; the rest of the flags as given.
    const auto convert = [&](QStringList flags) {
        flags << u"-j"_s << u"2"_s << u"--quiet"_s << u"-o"_s << out.path() << deck;
        return runCli(flags, out.path(), environment);
    };

    const ProgramRun each = convert({u"--timeout"_s, u"4"_s});
    EXPECT_EQ(each.exitCode, 1);
    EXPECT_EQ(cliReportDescriptions(each.err),
              QStringList{u"The presentation application did not answer within 4 seconds."_s});
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), kSlides - 1);
    const qint64 peak = peakChildMegabytes();
    EXPECT_TRUE(!kPeakIsMeaningful || peak <= kBudgetMb + kWorkingSetMb)
        << "peak " << peak << " MB for a deck of " << kSlides * kSlideBytes / (1024 * 1024)
        << " MB";

    const ProgramRun all = convert({u"-m"_s, u"all"_s});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(cliReportDescriptions(all.err),
              QStringList{u"Cannot save the image. GDI+ Error:11 (1024 \u00d7 768003 pixels; a JPG "
                          u"picture has at most 65500 pixels a side)"_s});
    EXPECT_FALSE(QFileInfo::exists(out.file(u"huge.jpg"_s)));
    EXPECT_TRUE(!kPeakIsMeaningful || peakChildMegabytes() <= kBudgetMb + kWorkingSetMb);
}

}  // namespace
}  // namespace dw::test
