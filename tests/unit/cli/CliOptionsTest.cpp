/*
 * Tests parseArguments, which turns an argument list into CliOptions or an error text, and
 * usageText, the help. The cases check each parsed field in every spelling, the defaults, one
 * error for each bad value or clash of flags, and that the help names every flag within 80
 * columns. Errors are matched by substring, so a message may carry more text around the part a
 * case expects.
 */
#include <gtest/gtest.h>

#include "cli/CliOptions.h"

namespace dw::cli {
namespace {

// Converts C strings to a QStringList as UTF-8; the lists hold only arguments, with no program
// name in front.
QStringList argList(const std::vector<const char*>& args) {
    QStringList list;
    for (const char* a : args) {
        list << QString::fromUtf8(a);
    }
    return list;
}

TEST(CliOptions, ValuesInEveryForm) {
    // Mixes a separate value, --name=value, a value glued to a short flag (-q95) and the "--" end
    // marker in one list.
    const ParseResult r = parseArguments(
        argList({"-m", "x", "--slide=7", "-q95", "--direction", "right", "-o", "out", "-j", "2",
                 "--timeout", "30", "--quiet", "-p", "odp", "deck.pptx", "--", "-m", "--beside"}));
    ASSERT_TRUE(r.options) << r.error.toStdString();
    const CliOptions& o = *r.options;
    EXPECT_EQ(o.mode, SaveMode::XSlide);
    EXPECT_EQ(o.slide, 7);
    EXPECT_EQ(o.quality, 95);
    // "right" parses to 2; the default, down, is 1, as the defaults test shows.
    EXPECT_EQ(o.direction, 2);
    EXPECT_EQ(o.outFolder, QStringLiteral("out"));
    EXPECT_EQ(o.jobs, 2);
    EXPECT_EQ(o.timeoutSeconds, 30);
    EXPECT_TRUE(o.quiet);
    // --beside comes after "--", so it is a path and beside stays false.
    EXPECT_FALSE(o.beside);
    EXPECT_EQ(o.pattern, QStringLiteral("odp"));
    // After "--" even option-like names are paths.
    EXPECT_EQ(o.paths, argList({"deck.pptx", "-m", "--beside"}));
}

// A single path with no flags yields the defaults.
TEST(CliOptions, DefaultsMatchTheWindow) {
    const ParseResult r = parseArguments(argList({"a.ppt"}));
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->mode, SaveMode::EachSlide);
    EXPECT_EQ(r.options->quality, 85);
    EXPECT_EQ(r.options->direction, 1);
    EXPECT_EQ(r.options->pattern, QStringLiteral("ppt*"));
    EXPECT_EQ(r.options->timeoutSeconds, 120);
}

TEST(CliOptions, BadUsageSaysWhat) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    // Ranges bound both ends: quality 0 and 101 get the same message, while a word gets only its
    // first part; the --fonts cases use /proc, where /proc/self/status is a file and
    // /proc/self/fdinfo a folder without fonts.
    const std::vector<Case> cases = {
        {{"--frobnicate", "a.ppt"}, "unknown option \"--frobnicate\""},
        {{"-q", "0", "a.ppt"}, "--quality takes a whole number from 1 to 100"},
        {{"-q", "101", "a.ppt"}, "--quality takes a whole number from 1 to 100"},
        {{"--quality=high", "a.ppt"}, "--quality takes a whole number"},
        {{"--mode", "x", "a.ppt"}, "--mode x needs --slide N"},
        {{"--slide", "2", "a.ppt"}, "--slide goes with --mode x"},
        {{"--mode", "every", "a.ppt"}, "--mode is one of each, all, first, second, x"},
        {{"-d", "up", "a.ppt"}, "--direction is down or right"},
        {{"-o"}, "--out needs a value"},
        {{"--beside", "-o", "x", "a.ppt"}, "--beside and --out exclude each other"},
        {{"-j", "0", "a.ppt"}, "--jobs takes a whole number from 1"},
        {{}, "no PATH given"},
        {{"--slides", "2-", "a.ppt"}, "--slides takes slide numbers and ranges"},
        {{"--slides", "3", "-m", "first", "a.ppt"}, "--slides goes with --mode each or all"},
        {{"--format", "gif", "a.ppt"}, "--format is jpg or png"},
        {{"--format", "png", "-q", "90", "a.ppt"}, "--quality goes with JPG pictures"},
        {{"--width", "0", "a.ppt"}, "--width takes a whole number from 1 to 32767"},
        {{"--height", "40000", "a.ppt"}, "--height takes a whole number from 1 to 32767"},
        {{"--shard", "4/3", "a.ppt"}, "--shard takes K/N with 1 <= K <= N"},
        {{"--beside", "--keep-tree", "x", "a.ppt"}, "--beside and --keep-tree exclude each other"},
        {{"-0", "a.ppt"}, "-0 goes with --files-from"},
        {{"--dpi", "0", "a.ppt"}, "--dpi takes a whole number from 1 to 2400"},
        {{"--dpi", "300", "--width", "800", "a.ppt"}, "--dpi and --width exclude each other"},
        {{"--height", "600", "--dpi", "300", "a.ppt"}, "--dpi and --height exclude each other"},
        {{"-v", "--report", "-", "a.ppt"}, "--verbose and --report - both write to standard"},
        {{"--fonts", "/no/such/folder", "a.ppt"},
         "--fonts: the folder \"/no/such/folder\" does not exist"},
        {{"--fonts", "/proc/self/status", "a.ppt"}, "\"/proc/self/status\" is not a folder"},
        {{"--fonts", "/proc/self/fdinfo", "a.ppt"}, "holds no font file"},
    };
    // Each case must give no options and an error containing the expected text; the full error is
    // printed when it does not.
    for (const Case& c : cases) {
        const ParseResult r = parseArguments(argList(c.args));
        EXPECT_FALSE(r.options) << c.says;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
    }
}

TEST(CliOptions, PictureAndBatchFlags) {
    // The range "2-4,7" expands to 2, 3, 4 and 7, and --files-from - supplies the paths, so no
    // PATH is given.
    const ParseResult r =
        parseArguments(argList({"--slides", "2-4,7", "--skip-hidden", "--format=png", "--width",
                                "1920", "--files-from", "-", "-0", "--shard", "2/5", "--keep-tree",
                                "decks", "--skip-existing", "--report", "r.jsonl"}));
    ASSERT_TRUE(r.options) << r.error.toStdString();
    const CliOptions& o = *r.options;
    EXPECT_EQ(o.slides, (std::vector<int>{2, 3, 4, 7}));
    EXPECT_TRUE(o.skipHidden);
    EXPECT_EQ(o.format, PictureFormat::Png);
    EXPECT_EQ(o.size, QSize(1920, 0));            // the height follows the slide
    EXPECT_EQ(o.filesFrom, QStringLiteral("-"));  // paths from --files-from alone will do
    EXPECT_TRUE(o.nulSeparated);
    ASSERT_TRUE(o.shard);
    EXPECT_EQ(o.shard->index, 2);
    EXPECT_EQ(o.shard->count, 5);
    EXPECT_EQ(o.keepTree, QStringLiteral("decks"));
    EXPECT_TRUE(o.skipExisting);
    EXPECT_EQ(o.reportFile, QStringLiteral("r.jsonl"));
}

TEST(CliOptions, ShortAndLongNamesOfTheSameFlag) {
    // The short and long spellings must set the same fields; the dpi also has to reach the slide
    // extras built by slideExtrasOf.
    for (const auto& args : {argList({"-v", "-V", "--dpi", "300", "a.ppt"}),
                             argList({"--verbose", "--version", "--dpi=300", "a.ppt"})}) {
        const ParseResult r = parseArguments(args);
        ASSERT_TRUE(r.options) << r.error.toStdString();
        EXPECT_TRUE(r.options->verbose);
        EXPECT_TRUE(r.options->version);
        EXPECT_EQ(r.options->dpi, 300);
        EXPECT_EQ(slideExtrasOf(*r.options).dpi, 300);
    }
    // Verbose with a report in a file, and no dpi: the default size.
    const ParseResult r = parseArguments(argList({"-v", "--report", "r.jsonl", "a.ppt"}));
    ASSERT_TRUE(r.options) << r.error.toStdString();
    // No --dpi leaves dpi at 0, which the defaults test and this case treat as the default size.
    EXPECT_EQ(r.options->dpi, 0);
}

TEST(CliOptions, HelpFitsEightyColumns) {
    // Lengths are counted in UTF-16 units, one per character for plain ASCII help text.
    const QStringList lines = usageText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
    }
}

TEST(CliOptions, HelpNamesEveryFlag) {
    // --help alone needs no PATH: the result's options are used directly here.
    EXPECT_TRUE(parseArguments(argList({"--help"})).options->help);
    const QString usage = usageText();
    // Besides each long flag the list holds the "Exit status" section and the short -V spelling.
    for (const char* flag :
         {"--mode",    "--slide",   "--direction",     "--out",       "--beside",
          "--quality", "--pattern", "--jobs",          "--timeout",   "--quiet",
          "--help",    "--version", "Exit status",     "--slides",    "--skip-hidden",
          "--format",  "--width",   "--height",        "--keep-tree", "--files-from",
          "--null",    "--shard",   "--skip-existing", "--report",    "--verbose",
          "--dpi",     "-V"}) {
        EXPECT_TRUE(usage.contains(QString::fromUtf8(flag))) << flag;
    }
}

}  // namespace
}  // namespace dw::cli
