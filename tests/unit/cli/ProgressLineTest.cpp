/*
 * Tests progressLine, which builds a one-line status from ProgressCounts and fits it to a terminal
 * width, and the TerminalText helpers behind it: printable escapes control characters, columnsOf
 * counts display columns, and elideMiddle shortens a name around "...". The width cases check
 * which parts stay and which are dropped at each width, for a long Latin name and a long name in
 * wide characters.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "cli/ProgressLine.h"
#include "cli/TerminalText.h"
#include "support/QtPrinters.h"

namespace dw::cli {
namespace {

using namespace Qt::StringLiterals;

// 30 of 105 slides in 10 s: 3 slides a second, 25 s to go.
ProgressCounts halfway(const QString& name = u"talk.pptx"_s) {
    // Read from the expected lines: 30 of 105 slides, 5 of 5 files counted, file index 1 shown as
    // 2, 5 files, 10.0 seconds, then the name.
    return {30, 105, 5, 1, 5, 10.0, name};
}

// In the second line two of five files are counted, so the slide total is marked "+" and the
// estimate is 20 * 5 = 100 slides: 90 left at 2 a second is 45 s; in the third, 3999 slides at one
// a second is 3999 s = 1:06:39.
TEST(ProgressLine, CountsSlidesAndTellsTheTimeLeft) {
    EXPECT_EQ(progressLine(halfway(), 120),
              u"30/105 slides  file 2/5  3.0 slides/s  0:25 left  talk.pptx"_s);
    // Two presentations of five counted, 20 slides each: about 100 in all, 45 s to go.
    EXPECT_EQ(progressLine({10, 40, 2, 1, 5, 5.0, u"b.odp"_s}, 120),
              u"10/40+ slides  file 2/5  2.0 slides/s  0:45 left  b.odp"_s);
    // Long runs in hours.
    EXPECT_EQ(progressLine({1, 4000, 1, 0, 1, 1.0, {}}, 120),
              u"1/4000 slides  file 1/1  1.0 slides/s  1:06:39 left"_s);
}

// No estimate is given with no slide done, under one second elapsed or nothing counted;
// remainingSeconds is then empty and the line has no "left".
TEST(ProgressLine, NoTimeLeftUntilItCanBeTold) {
    for (const ProgressCounts& early : {
             ProgressCounts{0, 105, 5, 0, 5, 3.0, {}},  // no slide yet
             ProgressCounts{3, 105, 5, 0, 5, 0.5, {}},  // not a second yet
             ProgressCounts{0, 0, 0, 0, 5, 4.0, {}},    // nothing counted yet
         }) {
        EXPECT_FALSE(remainingSeconds(early));
        EXPECT_FALSE(progressLine(early, 120).contains(u"left"_s))
            << progressLine(early, 120).toStdString();
    }
}

// Parts are given up in order as the width shrinks: the rate, then the file count, then the time
// left, and at 10 columns even the count is cut; widths 1 and 0 give an empty line.
TEST(ProgressLine, FitsEveryTerminalWidth) {
    const QString longName = u"A rather long presentation name that goes on and on.pptx"_s;
    const QString wideName = u"発表資料の名前がとても長いプレゼンテーション.pptx"_s;
    struct Case {
        int columns;
        QStringList shown;  // parts the line keeps at this width
        QStringList left;   // parts it has given up
    };
    const std::vector<Case> cases = {
        {120, {u"30/105 slides"_s, u"file 2/5"_s, u"slides/s"_s, u"0:25 left"_s}, {}},
        {80, {u"30/105 slides"_s, u"file 2/5"_s, u"0:25 left"_s, u"..."_s}, {}},
        {40, {u"30/105 slides"_s, u"0:25 left"_s}, {u"slides/s"_s}},
        {30, {u"30/105 slides"_s, u"0:25 left"_s}, {u"slides/s"_s, u"file"_s}},
        {20, {u"30/105 slides"_s}, {u"slides/s"_s, u"file"_s, u"left"_s}},
        {10, {u"30/105 sl"_s}, {}},
    };
    for (const QString& name : {longName, wideName}) {
        for (const Case& c : cases) {
            const QString line = progressLine(halfway(name), c.columns);
            SCOPED_TRACE(line.toStdString());
            // Strictly less: the line always leaves at least one column of the terminal unused.
            EXPECT_LT(columnsOf(line), c.columns);
            for (const QString& part : c.shown) {
                EXPECT_TRUE(line.contains(part)) << c.columns << ": " << part.toStdString();
            }
            for (const QString& part : c.left) {
                EXPECT_FALSE(line.contains(part)) << c.columns << ": " << part.toStdString();
            }
        }
    }
    EXPECT_EQ(progressLine(halfway(), 1), QString());
    EXPECT_EQ(progressLine(halfway(), 0), QString());
}

TEST(ProgressLine, ANameCannotReachTheTerminal) {
    // Escape and bell characters from a file name must appear only in their escaped forms \e and
    // \a, at the end of the line.
    const QString line = progressLine(halfway(u"evil\x1b]0;owned\x07name.pptx"_s), 120);
    EXPECT_FALSE(line.contains(QChar(0x1b)));
    EXPECT_FALSE(line.contains(QChar(0x07)));
    EXPECT_TRUE(line.endsWith(u"evil\\e]0;owned\\aname.pptx"_s)) << line.toStdString();
}

TEST(TerminalText, ControlCharactersAreShownEscaped) {
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {u"x\x1b]0;OWNED\x07\x1b[2J.odp"_s, u"x\\e]0;OWNED\\a\\e[2J.odp"_s},
        {u"line\nbreak\rback\ttab.pptx"_s, u"line\\nbreak\\rback\\ttab.pptx"_s},
        {u"bell\x08\x0b\x0c\x01\x7f.ppt"_s, u"bell\\b\\v\\f\\x01\\x7f.ppt"_s},
        {u"csi\u009b2J.pptx"_s, u"csi\\u009b2J.pptx"_s},
        {u"back\\slash ü 日本.pptx"_s, u"back\\slash ü 日本.pptx"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.name), c.shown);
    }
    // Several lines keep their breaks, and nothing else.
    EXPECT_EQ(printableLines(u"a\x1b[2J\nb\n"_s), u"a\\e[2J\nb\n"_s);
}

TEST(TerminalText, ColumnsAndShortening) {
    // Each CJK character takes two columns, so "発表" is 4, and a combining accent adds none.
    EXPECT_EQ(columnsOf(u"talk.pptx"_s), 9);
    EXPECT_EQ(columnsOf(u"発表"_s), 4);
    EXPECT_EQ(columnsOf(u"e\u0301"_s), 1);  // a combining accent takes no column
    EXPECT_EQ(elideMiddle(u"short"_s, 10), u"short"_s);
    const QString shortened = elideMiddle(u"abcdefghijklmnopqrstuvwxyz.pptx"_s, 16);
    // Sixteen columns: "abcd" plus "..." plus "wxyz.pptx", 4 + 3 + 9 = 16.
    EXPECT_EQ(shortened, u"abcd...wxyz.pptx"_s);
    EXPECT_LE(columnsOf(elideMiddle(u"発表資料の名前がとても長い.pptx"_s, 15)), 15);
    EXPECT_EQ(elideMiddle(u"abcdefgh"_s, 4), QString());  // no useful part fits
}

}  // namespace
}  // namespace dw::cli
