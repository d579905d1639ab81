/*
 * Checks the text form in which font use travels. encodeFontUse packs mappings from a requested
 * family to the families used into a payload under a byte limit and counts what it had to leave
 * out, and decodeFontUse reads that payload back or refuses it. listableFontName turns a name
 * taken from a deck into text where control characters, a right-to-left override, a line separator
 * and ill-formed UTF-8 are each replaced, and cuts it to a length bound. Family lists have their
 * own encoding, with a cap on how many families may be listed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/FontUseList.h"

namespace dw::office {
namespace {

// What listableFontName puts in place of each refused byte or character, as the table below shows.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(FontUseListTest, MappingsSurviveEncodeAndDecode) {
    const std::vector<FontMapping> mappings = {
        {"Calibri", {"Carlito"}},
        {"Segoe UI", {"DejaVu Sans", "Noto Sans CJK JP"}},
        {"ＭＳ Ｐゴシック", {"Droid Sans Fallback"}},
        {"Arial", {}},
    };
    // 64 KiB is far above these four mappings, so none is left out. Arial, with an empty list of
    // families used, survives the round trip as well.
    const FontUsePayload payload = encodeFontUse(mappings, 64 * 1024);
    EXPECT_EQ(payload.leftOut, 0);
    const auto decoded = decodeFontUse(payload.text);
    ASSERT_TRUE(decoded);
    // Those drawn with another family first; otherwise in their order.
    EXPECT_EQ(*decoded, mappings);
    // An empty payload decodes to an empty list, not to a refusal.
    EXPECT_EQ(decodeFontUse(""), std::vector<FontMapping>{});
}

struct NameCase {
    const char* name;
    std::string given;
    std::string listed;
};

// One test per row, each named by the row's name through the lambda at the end of the
// instantiation.
class ListableFontNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ListableFontNameTest, ShowsWhatATerminalWouldNotActOn) {
    EXPECT_EQ(listableFontName(GetParam().given), GetParam().listed);
}

// The overlong row gives two replacements and the surrogate row three, so each byte of an
// ill-formed sequence is replaced on its own. In the last row, 199 'a' are followed by the
// two-byte é, and the é is dropped whole rather than split.
INSTANTIATE_TEST_SUITE_P(
    Table, ListableFontNameTest,
    ::testing::Values(
        NameCase{"plain", "Times New Roman", "Times New Roman"},
        NameCase{"unicode_kept", "Präsentation 明朝", "Präsentation 明朝"},
        NameCase{"tab_and_newline", "A\tB\nC", "A" + kReplacement + "B" + kReplacement + "C"},
        NameCase{"escape_sequence", "\x1b]0;owned\x07X",
                 kReplacement + "]0;owned" + kReplacement + "X"},
        NameCase{"c1_csi",
                 "A\xC2\x9B"
                 "2J",
                 "A" + kReplacement + "2J"},
        NameCase{"right_to_left_override", "Font\xE2\x80\xAEtxt", "Font" + kReplacement + "txt"},
        NameCase{"line_separator",
                 "A\xE2\x80\xA8"
                 "B",
                 "A" + kReplacement + "B"},
        NameCase{"not_utf8", "Caf\xE9", "Caf" + kReplacement},
        NameCase{"overlong_slash",
                 "A\xC0\xAF"
                 "B",
                 "A" + kReplacement + kReplacement + "B"},
        NameCase{"surrogate",
                 "A\xED\xA0\x80"
                 "B",
                 "A" + kReplacement + kReplacement + kReplacement + "B"},
        NameCase{"cut_at_a_boundary", std::string(199, 'a') + "é", std::string(199, 'a')}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.name); });

TEST(FontUseListTest, HugeNamesAndManyFontsStayWithinThePayload) {
    // A deck naming thousands of fonts, each with a long name.
    std::vector<FontMapping> mappings;
    for (int i = 0; i < 5000; ++i) {
        // For example, i = 42 gives "42" followed by 300 'x', 302 bytes. 5000 such names are over
        // 1.5 MB, so most must be left out of a 64 KiB payload.
        const std::string name = std::to_string(i) + std::string(300, 'x');
        // Every tenth is drawn with another family.
        mappings.push_back({name, {i % 10 == 0 ? std::string("DejaVu Sans") : name}});
    }
    const FontUsePayload payload = encodeFontUse(mappings, 64 * 1024);
    ASSERT_LE(payload.text.size(), 64u * 1024u);
    const auto decoded = decodeFontUse(payload.text);
    ASSERT_TRUE(decoded);
    // Whatever is dropped is counted, so kept plus left out still comes to 5000.
    EXPECT_EQ(static_cast<std::int64_t>(decoded->size()) + payload.leftOut, 5000);
    // The substitutions are kept before the fonts drawn as asked.
    for (std::size_t i = 0; i < decoded->size() && i < 500; ++i)
        EXPECT_EQ((*decoded)[i].used.front(), "DejaVu Sans") << i;
    // Names longer than kMaxFontNameBytes come back cut to it.
    for (const FontMapping& mapping : *decoded)
        EXPECT_LE(mapping.requested.size(), kMaxFontNameBytes);
}

TEST(FontUseListTest, BrokenPayloadsAreRefused) {
    // Refused in turn: no final newline, an empty requested name, an empty used list after the
    // tab, an escape byte in a name, and an empty family between two tabs.
    for (const char* text : {"Calibri\tCarlito", "\tCarlito\n", "Calibri\t\n",
                             "Cal\x1b"
                             "ibri\n",
                             "Calibri\t\tCarlito\n"}) {
        EXPECT_FALSE(decodeFontUse(text)) << text;
    }
    // Decoding refuses an over-long name outright, where listableFontName would cut it.
    EXPECT_FALSE(decodeFontUse(std::string(kMaxFontNameBytes + 1, 'a') + "\n"));
}

TEST(FontUseListTest, FamilyListsAreBounded) {
    const std::vector<std::string> families = {"Calibri", "Segoe UI"};
    EXPECT_EQ(decodeFamilyList(encodeFamilyList(families)), families);
    // Without a final newline, the list is refused.
    EXPECT_FALSE(decodeFamilyList("Calibri"));
    // An empty line counts as a broken entry.
    EXPECT_FALSE(decodeFamilyList("\n"));
    std::string many;
    // The loop runs kMaxProbedFamilies + 1 times, one entry more than allowed.
    for (std::size_t i = 0; i <= kMaxProbedFamilies; ++i)
        many += "F" + std::to_string(i) + "\n";
    EXPECT_FALSE(decodeFamilyList(many));
}

}  // namespace
}  // namespace dw::office
