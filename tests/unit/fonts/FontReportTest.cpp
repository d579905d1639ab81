// How each requested family fared, what the user is told of it, and the report's JSON.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fonts/FontReport.h"
#include "fonts/MetricCompatibleFonts.h"

namespace dw {
namespace {

// Builds one FontMapping: the family the deck asked for, and the families that drew its text, in
// order.
FontMapping mapping(const char* requested, std::initializer_list<const char*> used) {
    FontMapping one{QString::fromUtf8(requested), {}};
    for (const char* family : used)
        one.used << QString::fromUtf8(family);
    return one;
}

// One row: mappings that all name the same requested family, with none left out, and the kind
// expected for that family.
struct KindCase {
    const char* name;
    std::vector<FontMapping> mappings;
    FontKind kind;
};

class FontKindTest : public ::testing::TestWithParam<KindCase> {};

// Every row names a single requested family, so the report must hold exactly one entry. Kinds are
// compared by the word fontKindWord gives them.
TEST_P(FontKindTest, JudgesEachRequestedFamily) {
    const FontReport report = fontReport({GetParam().mappings, 0});
    ASSERT_EQ(report.fonts.size(), 1u);
    EXPECT_EQ(fontKindWord(report.fonts[0].kind), fontKindWord(GetParam().kind));
}

// Present: the drawing family matches the request ignoring case and spaces, or is OpenSymbol for
// StarSymbol, even with a glyph fallback after it. Compatible: a listed twin. Substituted:
// anything else, such as Calibri Light as Carlito, a twin from another group, a list judged by its
// first name, one text drawn worse than the others, or nothing drawn.
INSTANTIATE_TEST_SUITE_P(
    Table, FontKindTest,
    ::testing::Values(
        KindCase{"itself", {mapping("Arial", {"Arial"})}, FontKind::Present},
        KindCase{
            "case_and_spaces", {mapping("times newroman", {"Times New Roman"})}, FontKind::Present},
        KindCase{"glyph_fallback_does_not_count",
                 {mapping("Arial", {"Arial", "Droid Sans Fallback"})},
                 FontKind::Present},
        KindCase{
            "old_name_of_opensymbol", {mapping("StarSymbol", {"OpenSymbol"})}, FontKind::Present},
        KindCase{"calibri_as_carlito", {mapping("Calibri", {"Carlito"})}, FontKind::Compatible},
        KindCase{"cambria_as_caladea", {mapping("Cambria", {"Caladea"})}, FontKind::Compatible},
        KindCase{"helvetica_as_liberation",
                 {mapping("Helvetica", {"Liberation Sans"})},
                 FontKind::Compatible},
        KindCase{
            "courier_new_as_cousine", {mapping("Courier New", {"Cousine"})}, FontKind::Compatible},
        KindCase{"wingdings_recoded", {mapping("Wingdings", {"OpenSymbol"})}, FontKind::Compatible},
        KindCase{
            "dingbats_as_urw_clone", {mapping("ZapfDingbats", {"D050000L"})}, FontKind::Compatible},
        KindCase{"segoe_as_dejavu", {mapping("Segoe UI", {"DejaVu Sans"})}, FontKind::Substituted},
        KindCase{"calibri_light_has_no_twin",
                 {mapping("Calibri Light", {"Carlito"})},
                 FontKind::Substituted},
        KindCase{"across_groups", {mapping("Arial", {"Liberation Serif"})}, FontKind::Substituted},
        KindCase{"list_judged_by_its_first",
                 {mapping("Segoe UI;Arial", {"Arial"})},
                 FontKind::Substituted},
        KindCase{"worst_of_its_texts",
                 {mapping("Calibri", {"Carlito"}), mapping("Calibri", {"DejaVu Sans"})},
                 FontKind::Substituted},
        KindCase{"drawn_with_nothing", {mapping("Calibri", {})}, FontKind::Substituted}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

// Three Segoe UI mappings merge into one entry, and entries sort by requested name, so Calibri
// comes first.
TEST(FontReportTest, OneEntryAFamilyInNameOrderWithEveryFamilyThatDrewIt) {
    const FontReport report =
        fontReport({{mapping("Segoe UI", {"DejaVu Sans", "Droid Sans Fallback"}),
                     mapping("Calibri", {"Carlito"}), mapping("Segoe UI", {"Noto Sans"}),
                     mapping("Segoe UI", {"DejaVu Sans"})},
                    0});
    ASSERT_EQ(report.fonts.size(), 2u);
    EXPECT_EQ(report.fonts[0].requested, QStringLiteral("Calibri"));
    const FontUse& segoe = report.fonts[1];
    // drewText takes the first family of each mapping once, in order seen: DejaVu Sans, Noto Sans,
    // then DejaVu Sans again, which is dropped.
    EXPECT_EQ(segoe.drewText,
              (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")}));
    // used starts with the drewText families, then adds the rest, so the fallback Droid Sans
    // Fallback comes last.
    EXPECT_EQ(segoe.used, (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                                       QStringLiteral("Droid Sans Fallback")}));
}

// Only Substituted families go in the substitution notice, sorted by name (Lato before Segoe UI).
// Only Compatible ones go in the compatible notice. Present Arial appears in neither.
TEST(FontReportTest, NoticesNameTheFamiliesOfEachKind) {
    FontReport report =
        fontReport({{mapping("Segoe UI", {"DejaVu Sans"}), mapping("Lato", {"DejaVu Sans"}),
                     mapping("Calibri", {"Carlito"}), mapping("Arial", {"Arial"})},
                    0});
    EXPECT_EQ(substitutionNotice(report),
              QStringLiteral("Lato drawn as DejaVu Sans, Segoe UI drawn as DejaVu Sans; "
                             "text may reflow"));
    EXPECT_EQ(compatibleNotice(report),
              QStringLiteral("Calibri drawn as Carlito; same measures, line breaks kept"));
    // Past the first five, how many more (those the helpers left out too).
    DrawnFonts many;
    // Seven substituted families and 12 left out: the notice names F0 to F4, then counts 2 unnamed
    // plus 12 = 14 more.
    for (int i = 0; i < 7; ++i)
        many.mappings.push_back({QStringLiteral("F%1").arg(i), {QStringLiteral("DejaVu Sans")}});
    many.leftOut = 12;
    EXPECT_EQ(substitutionNotice(fontReport(many)),
              QStringLiteral("F0 drawn as DejaVu Sans, F1 drawn as DejaVu Sans, F2 drawn as "
                             "DejaVu Sans, F3 drawn as DejaVu Sans, F4 drawn as DejaVu Sans, 14 "
                             "more; text may reflow"));

    // A deck whose fonts are all there says nothing.
    const FontReport present = fontReport({{mapping("Arial", {"Arial"})}, 0});
    // An empty notice means nothing is shown to the user.
    EXPECT_TRUE(substitutionNotice(present).isEmpty());
    EXPECT_TRUE(compatibleNotice(present).isEmpty());
}

// With no report, "fonts" is JSON null, not an empty list. A later report on the same record
// replaces it with one object per family (requested, used, kind word) and adds fontsLeftOut. No
// other key remains.
TEST(FontReportTest, JsonListsEveryFamilyOrSaysItIsNotKnown) {
    QJsonObject record;
    addFontReport(record, std::nullopt);
    EXPECT_TRUE(record.value(QStringLiteral("fonts")).isNull());

    addFontReport(record,
                  fontReport({{mapping("Calibri", {"Carlito", "Droid Sans Fallback"})}, 3}));
    const QJsonObject expected = QJsonDocument::fromJson(R"({"fonts": [{"requested": "Calibri",
        "used": ["Carlito", "Droid Sans Fallback"], "kind": "compatible"}],
        "fontsLeftOut": 3})")
                                     .object();
    EXPECT_EQ(record, expected);
}

}  // namespace
}  // namespace dw
