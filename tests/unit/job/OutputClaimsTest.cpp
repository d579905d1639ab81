/*
 * Table-driven tests of OutputClaims, which hands out output base names so that sources written to
 * one folder do not meet. Each case feeds one OutputClaims object a list of (output prefix, source
 * path) pairs in order and checks the base each claim gets back. In these cases the first claim
 * keeps the plain base, and a later source that would meet it gets a qualifier: its extension, its
 * parent folder's name, or that name with a counter. The same source listed twice, or prefixes
 * naming different folders, keep the plain base. The message test checks the clash report names
 * both sources and the new picture names.
 */
#include <gtest/gtest.h>

#include "job/OutputClaims.h"
#include "support/QtPrinters.h"

namespace dw {
namespace {

// One table row; the row's name is also what gtest prints for it.
struct ClaimCase {
    const char* name;
    std::vector<std::pair<QString, QString>> files;  // prefix, source, in list order
    bool whole;
    QStringList bases;  // what each gets
    // Window, per the cases below, gives an empty base for a name without extension and "(pptx)"
    // for a name that is only an extension; Visible uses the whole name instead, drops leading
    // dots and falls back to "presentation" when only dots remain.
    BaseNames rule = BaseNames::Window;
};

// Without this overload gtest would print the case as raw bytes in failure messages.
void PrintTo(const ClaimCase& c, std::ostream* os) {
    *os << c.name;
}

class Claims : public ::testing::TestWithParam<ClaimCase> {};

// A single OutputClaims is used for the whole list, so what a file gets depends on every file
// claimed before it.
TEST_P(Claims, LaterFilesGiveWay) {
    const ClaimCase& c = GetParam();
    OutputClaims claims(c.rule);
    QStringList bases;
    for (const auto& [prefix, source] : c.files) {
        // Only the base is compared here; the clashed source is checked by the message test.
        bases << claims.claim(prefix, source, c.whole).base;
    }
    EXPECT_EQ(bases, c.bases);
}

// Output prefixes are folder paths that end in a separator.
const QString kOut = QStringLiteral("/out/");

// The empty first argument gives the generated tests no prefix.
INSTANTIATE_TEST_SUITE_P(
    , Claims,
    ::testing::Values(
        ClaimCase{"two forms of one deck",
                  {{kOut, QStringLiteral("/d/talk.ppt")}, {kOut, QStringLiteral("/d/talk.pptx")}},
                  false,
                  {QStringLiteral("talk"), QStringLiteral("talk (pptx)")}},
        ClaimCase{"one name in two folders",
                  {{kOut, QStringLiteral("/a/talk.pptx")}, {kOut, QStringLiteral("/b/talk.pptx")}},
                  false,
                  {QStringLiteral("talk"), QStringLiteral("talk (b)")}},
        ClaimCase{"no extension and only an extension",
                  {{kOut, QStringLiteral("/d/noext")}, {kOut, QStringLiteral("/d/.pptx")}},
                  false,
                  {QString(), QStringLiteral("(pptx)")}},
        ClaimCase{"visible names: the whole name where there is no other, never hidden",
                  {{kOut, QStringLiteral("/d/noext")},
                   {kOut, QStringLiteral("/d/.talk.pptx")},
                   {kOut, QStringLiteral("/d/.pptx")},
                   {kOut, QStringLiteral("/d/...")},
                   {kOut, QStringLiteral("/d/q3.final.pptx")}},
                  false,
                  {QStringLiteral("noext"), QStringLiteral("talk"), QStringLiteral("pptx"),
                   QStringLiteral("presentation"), QStringLiteral("q3.final")},
                  BaseNames::Visible},
        ClaimCase{"one file listed twice",
                  {{kOut, QStringLiteral("/d/talk.pptx")}, {kOut, QStringLiteral("/d/talk.pptx")}},
                  false,
                  {QStringLiteral("talk"), QStringLiteral("talk")}},
        ClaimCase{"three alike",
                  {{kOut, QStringLiteral("/a/x/t.pptx")},
                   {kOut, QStringLiteral("/b/x/t.pptx")},
                   {kOut, QStringLiteral("/c/x/t.pptx")}},
                  true,
                  {QStringLiteral("t"), QStringLiteral("t (x)"), QStringLiteral("t (x 2)")}},
        ClaimCase{"next to each source nothing meets",
                  {{QStringLiteral("/a//"), QStringLiteral("/a/talk.pptx")},
                   {QStringLiteral("/b//"), QStringLiteral("/b/talk.pptx")}},
                  false,
                  {QStringLiteral("talk"), QStringLiteral("talk")}},
        ClaimCase{"a doubled separator is the same folder",
                  {{QStringLiteral("/out/"), QStringLiteral("/a/talk.pptx")},
                   {QStringLiteral("/out//"), QStringLiteral("/b/talk.odp")}},
                  false,
                  {QStringLiteral("talk"), QStringLiteral("talk (odp)")}}));

// The third argument picks the pattern in the text: false yields a per-slide JPEG name, true with
// Png yields one picture per file.
TEST(ClaimsMessage, NamesBothFilesAndTheNewNames) {
    OutputClaims claims;
    claims.claim(kOut, QStringLiteral("/a/talk.pptx"), false);
    // Claiming the same name from a second folder reports which earlier source held it.
    const OutputClaims::Claim later = claims.claim(kOut, QStringLiteral("/b/talk.pptx"), false);
    EXPECT_EQ(later.clashed, QStringLiteral("/a/talk.pptx"));
    const QString text = OutputClaims::clashMessage(QStringLiteral("/b/talk.pptx"), later, false);
    EXPECT_TRUE(text.contains(QStringLiteral("\"/b/talk.pptx\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"/a/talk.pptx\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"talk (b)_Slide<n>.jpg\""))) << text.toStdString();
    // PNG runs are told the names they get.
    EXPECT_TRUE(
        OutputClaims::clashMessage(QStringLiteral("/b/talk.pptx"), later, true, PictureFormat::Png)
            .contains(QStringLiteral("\"talk (b).png\"")));
}

}  // namespace
}  // namespace dw
