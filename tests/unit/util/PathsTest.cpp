/*
 * Checks path splitting with an explicit PathStyle, so Windows and POSIX rules both run on any
 * host. fileNameOfPath takes the text after the last separator, folderOfPath keeps everything up
 * to and including it, and collapseSeparators folds doubled separators. Windows style replaces
 * "\\" pairs in one pass and leaves a leading run as exactly two, while POSIX folds every run to
 * one. joinPath and applicationTitleFrom are checked too.
 */
#include <gtest/gtest.h>

#include "util/ApplicationTitle.h"
#include "util/Paths.h"

namespace dw {
namespace {

// Each case holds an input and its expected file name, folder and collapsed form.
struct PathCase {
    PathStyle style;
    const char16_t* input;
    const char16_t* fileName;
    const char16_t* folder;
    const char16_t* collapsed;
};

// Google Test calls this to name each parameter in its output.
void PrintTo(const PathCase& c, std::ostream* os) {
    // No backslashes: test discovery reads them as escapes.
    *os << (c.style == PathStyle::Windows ? "windows " : "posix ")
        << QString::fromUtf16(c.input).replace(QLatin1Char('\\'), QLatin1Char('|')).toStdString();
}

class PathFunctions : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathFunctions, SplitAndCollapse) {
    const PathCase& c = GetParam();
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(fileNameOfPath(input, c.style), QString::fromUtf16(c.fileName));
    EXPECT_EQ(folderOfPath(input, c.style), QString::fromUtf16(c.folder));
    EXPECT_EQ(collapseSeparators(input, c.style), QString::fromUtf16(c.collapsed));
}

// folderOfPath keeps the input's separators untouched; only collapseSeparators folds them. Three
// backslashes go to two because one pass replaces only the first pair, and a lone leading
// backslash is widened to two.
INSTANTIATE_TEST_SUITE_P(
    BothStyles, PathFunctions,
    ::testing::Values(
        // Windows: one pass of "\\" -> "\", a leading run becomes exactly two.
        PathCase{PathStyle::Windows, u"C:\\a\\b.pptx", u"b.pptx", u"C:\\a\\", u"C:\\a\\b.pptx"},
        PathCase{PathStyle::Windows, u"b.pptx", u"b.pptx", u"", u"b.pptx"},
        PathCase{PathStyle::Windows, u"C:\\a\\", u"", u"C:\\a\\", u"C:\\a\\"},
        PathCase{PathStyle::Windows, u"C:\\out\\\\deck_1.jpg", u"deck_1.jpg", u"C:\\out\\\\",
                 u"C:\\out\\deck_1.jpg"},
        PathCase{PathStyle::Windows, u"C:\\a\\\\\\b", u"b", u"C:\\a\\\\\\", u"C:\\a\\\\b"},
        PathCase{PathStyle::Windows, u"", u"", u"", u""},
        PathCase{PathStyle::Windows, u"\\\\server\\share\\\\x", u"x", u"\\\\server\\share\\\\",
                 u"\\\\server\\share\\x"},
        PathCase{PathStyle::Windows, u"\\\\\\\\server\\x", u"x", u"\\\\\\\\server\\",
                 u"\\\\server\\x"},
        PathCase{PathStyle::Windows, u"\\server\\x", u"x", u"\\server\\", u"\\\\server\\x"},
        PathCase{PathStyle::Windows, u"C:\\\\", u"", u"C:\\\\", u"C:\\"},
        // POSIX: every run of "/" folds to one, a leading run included.
        PathCase{PathStyle::Posix, u"/a/b.pptx", u"b.pptx", u"/a/", u"/a/b.pptx"},
        PathCase{PathStyle::Posix, u"b.pptx", u"b.pptx", u"", u"b.pptx"},
        PathCase{PathStyle::Posix, u"/a/", u"", u"/a/", u"/a/"},
        PathCase{PathStyle::Posix, u"/out//deck_1.jpg", u"deck_1.jpg", u"/out//",
                 u"/out/deck_1.jpg"},
        PathCase{PathStyle::Posix, u"/a///b", u"b", u"/a///", u"/a/b"},
        PathCase{PathStyle::Posix, u"", u"", u"", u""},
        PathCase{PathStyle::Posix, u"////srv/x", u"x", u"////srv/", u"/srv/x"},
        PathCase{PathStyle::Posix, u"//", u"", u"//", u"/"},
        PathCase{PathStyle::Posix, u"/d\u00e9cks/\u4f1a\u8b70//q3.pptx", u"q3.pptx",
                 u"/d\u00e9cks/\u4f1a\u8b70//", u"/d\u00e9cks/\u4f1a\u8b70/q3.pptx"}));

// A separator is added only when the folder lacks one, in the style's own character.
TEST(joinPath, FolderWithOrWithoutSeparatorJoinsTheSame) {
    EXPECT_EQ(joinPath(QStringLiteral("/out"), QStringLiteral("a.jpg"), PathStyle::Posix),
              QStringLiteral("/out/a.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("/out/"), QStringLiteral("a.jpg"), PathStyle::Posix),
              QStringLiteral("/out/a.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("E:\\"), QStringLiteral("a.ppt"), PathStyle::Windows),
              QStringLiteral("E:\\a.ppt"));
}

TEST(applicationTitle, CutsAtSpacesUntilFortyCharacters) {
    EXPECT_EQ(applicationTitleFrom(QStringLiteral("Dapplewick")), QStringLiteral("Dapplewick"));
    // The cut is made once even when the text is already short.
    EXPECT_EQ(applicationTitleFrom(QStringLiteral("Dapplewick Pro")), QStringLiteral("Dapplewick"));
    const QString longName = QStringLiteral("Slide Converter For Many Presentations At Once Today");
    // The 52-character name loses words from the end until it fits: "Today" leaves 46, "Once" 41
    // and "At" 38, which is at most 40.
    const QString title = applicationTitleFrom(longName);
    EXPECT_LE(title.size(), 40);
    EXPECT_EQ(title, QStringLiteral("Slide Converter For Many Presentations"));
    setApplicationTitle();
    // setApplicationTitle stores the title that applicationTitle() then returns.
    EXPECT_EQ(applicationTitle(), QStringLiteral("Dapplewick"));
}

}  // namespace
}  // namespace dw
