// The font folders a user brings: each must exist and hold a font file somewhere below it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fonts/FontFolders.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

// One table row: files written into a fresh temporary folder, the path under that folder handed to
// checkedFontFolder, and the exact problem text expected.
struct FolderCase {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> files;  // relative name, first bytes
    const char* checked;                                    // the folder checked
    const char* problem;                                    // empty: accepted
};

class FontFolderTest : public ::testing::TestWithParam<FolderCase> {};

// For each row, the accepted result must be the checked folder's canonical path. A rejected folder
// must give an empty result and the row's problem text.
TEST_P(FontFolderTest, AcceptsOnlyAFolderHoldingAFont) {
    const test::TempFolder temp;
    for (const auto& [name, bytes] : GetParam().files)
        temp.write(QString::fromUtf8(name), bytes);
    QString problem;
    const QString folder = temp.file(QString::fromUtf8(GetParam().checked));
    const QString checked = checkedFontFolder(folder, &problem);
    EXPECT_EQ(problem, QString::fromUtf8(GetParam().problem));
    // Exactly one outcome holds: an empty result with a problem, or a result with no problem.
    EXPECT_EQ(checked.isEmpty(), !problem.isEmpty());
    if (!checked.isEmpty()) {
        EXPECT_EQ(checked, QFileInfo(folder).canonicalFilePath());
    }
}

const QByteArray kTrueType = QByteArray("\x00\x01\x00\x00\x00\x10", 6);

// Rows cover a font found several levels down, each font format, a missing path, a plain file, a
// folder holding only a non-font file, and a .ttf whose bytes are HTML. That last row is rejected,
// so the check reads contents, not extensions.
INSTANTIATE_TEST_SUITE_P(
    Table, FontFolderTest,
    ::testing::Values(
        FolderCase{
            "truetype_in_a_subfolder", {{"fonts/truetype/lato/Lato.ttf", kTrueType}}, "fonts", ""},
        FolderCase{"opentype", {{"f/A.otf", "OTTO\x00\x0b"}}, "f", ""},
        FolderCase{"collection", {{"f/A.ttc", "ttcf\x00\x02"}}, "f", ""},
        FolderCase{"type1", {{"f/A.pfb", "\x80\x01\x10\x00"}}, "f", ""},
        FolderCase{"missing", {}, "nowhere", "does not exist"},
        FolderCase{"a_file", {{"font.ttf", kTrueType}}, "font.ttf", "is not a folder"},
        FolderCase{"empty", {{"f/sub/.keep", ""}}, "f", "holds no font file"},
        FolderCase{"named_like_a_font_only",
                   {{"f/Lato.ttf", "<html>not a font</html>"}},
                   "f",
                   "holds no font file"}),
    [](const ::testing::TestParamInfo<FolderCase>& param) {
        // Row names become the test names, so each must be unique in the table and made of
        // letters, digits and underscores.
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace dw

namespace dw {
namespace {

// The setting holds one folder per line. The blank line and the trailing newline add no problem. A
// folder that serves is kept in canonical form, and a rejected one is reported as its path as
// given, then ": " and the reason.
TEST(FontFolderSettingTest, KeepsTheFoldersThatServeAndSaysWhyOfTheOthers) {
    const test::TempFolder temp;
    temp.write(QStringLiteral("fonts/A.ttf"), QByteArray("\x00\x01\x00\x00", 4));
    temp.mkdir(QStringLiteral("empty"));
    QStringList problems;
    const QStringList folders =
        checkedFontFolders(temp.file(QStringLiteral("fonts")) + QStringLiteral("\n\n") +
                               temp.file(QStringLiteral("empty")) + QLatin1Char('\n'),
                           &problems);
    EXPECT_EQ(folders,
              QStringList{QFileInfo(temp.file(QStringLiteral("fonts"))).canonicalFilePath()});
    EXPECT_EQ(problems, QStringList{temp.file(QStringLiteral("empty")) +
                                    QStringLiteral(": holds no font file")});
}

}  // namespace
}  // namespace dw
