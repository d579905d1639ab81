#include <gtest/gtest.h>

#include "cli/CliOptions.h"

namespace dw::cli {
namespace {

QStringList argList(const std::vector<const char*>& args) {
    QStringList list;
    for (const char* a : args) {
        list << QString::fromUtf8(a);
    }
    return list;
}

TEST(CliOptions, ValuesInEveryForm) {
    const ParseResult r = parseArguments(
        argList({"-m", "x", "--slide=7", "-q95", "--direction", "right", "-o", "out", "-j", "2",
              "--timeout", "30", "--quiet", "-p", "odp", "deck.pptx", "--", "-m", "--beside"}));
    ASSERT_TRUE(r.options) << r.error.toStdString();
    const CliOptions& o = *r.options;
    EXPECT_EQ(o.mode, Mode::X);
    EXPECT_EQ(o.slide, 7);
    EXPECT_EQ(o.quality, 95);
    EXPECT_EQ(o.direction, 2);
    EXPECT_EQ(o.outFolder, QStringLiteral("out"));
    EXPECT_EQ(o.jobs, 2);
    EXPECT_EQ(o.timeoutSeconds, 30);
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.beside);
    EXPECT_EQ(o.pattern, QStringLiteral("odp"));
    // After "--" even option-like names are paths.
    EXPECT_EQ(o.paths, argList({"deck.pptx", "-m", "--beside"}));
}

TEST(CliOptions, DefaultsMatchTheWindow) {
    const ParseResult r = parseArguments(argList({"a.ppt"}));
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->mode, Mode::Each);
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
    };
    for (const Case& c : cases) {
        const ParseResult r = parseArguments(argList(c.args));
        EXPECT_FALSE(r.options) << c.says;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
    }
}

TEST(CliOptions, HelpNamesEveryFlag) {
    EXPECT_TRUE(parseArguments(argList({"--help"})).options->help);
    const QString usage = usageText();
    for (const char* flag :
         {"--mode", "--slide", "--direction", "--out", "--beside", "--quality", "--pattern",
          "--jobs", "--timeout", "--quiet", "--help", "--version", "Exit status"}) {
        EXPECT_TRUE(usage.contains(QString::fromUtf8(flag))) << flag;
    }
}

}  // namespace
}  // namespace dw::cli
