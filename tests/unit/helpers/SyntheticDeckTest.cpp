/*
 * Checks parseSyntheticDeck, which turns a line-based text description into either a SyntheticDeck
 * or an error that names the offending line. One test gives every directive at once and reads back
 * the per-slide size, colour and hidden set, along with the fail, crash, hang, delay and allocate
 * settings. Another checks the defaults when only a slide count is given. The last runs a table of
 * malformed inputs and expects no deck and an error containing the given fragment.
 */
#include <gtest/gtest.h>

#include "office/SyntheticDeck.h"

namespace dw::office {
namespace {

TEST(SyntheticDeckTest, ReadsEveryDirective) {
    // The text mixes a comment line, a CRLF line ending and several spaces after fail-open, so the
    // expectations below also show that these are accepted and that the message is read without
    // its leading spaces.
    const SyntheticDeckParse p = parseSyntheticDeck(
        "synthetic-deck\n"
        "# a comment\n"
        "slides 4\r\n"
        "size 960 720\n"
        "colour #102030\n"
        "slide 2 size 640 480\n"
        "slide 3 colour #00ff00\n"
        "slide 3 hidden\n"
        "fail-open   Could not read it, sorry.\n"
        "fail-export 2 Export went wrong\n"
        "crash-export 3\n"
        "hang-export 4\n"
        "delay-open 50\n"
        "allocate-open 300\n"
        "allocate-export 2 40\n");
    ASSERT_TRUE(p.deck) << p.error;
    const SyntheticDeck& d = *p.deck;
    EXPECT_EQ(d.slides, 4);
    // Slide 1 has no slide line of its own, so it takes the deck-wide size and colour, while slide
    // 2 overrides only its size.
    EXPECT_EQ(d.slide(1).width, 960);
    EXPECT_EQ(d.slide(2).width, 640);
    EXPECT_EQ(d.slide(2).height, 480);
    EXPECT_EQ(d.slide(1).rgb, 0x102030u);
    EXPECT_EQ(d.slide(3).rgb, 0x00ff00u);
    EXPECT_EQ(d.hidden, std::set<std::int64_t>{3});
    EXPECT_EQ(d.failOpen, "Could not read it, sorry.");
    EXPECT_EQ(d.failExport.at(2), "Export went wrong");
    EXPECT_EQ(d.crashExport, 3);
    EXPECT_EQ(d.hangExport, 4);
    EXPECT_EQ(d.delayOpenMs, 50);
    EXPECT_EQ(d.allocateOpenMb, 300);
    EXPECT_EQ(d.allocateExportMb, (std::map<std::int64_t, std::int64_t>{{2, 40}}));
    // No crash-open line is given, so it must keep its default.
    EXPECT_FALSE(d.crashOpen);
}

TEST(SyntheticDeckTest, DefaultsGiveNeighbouringSlidesDifferentColours) {
    const SyntheticDeckParse p = parseSyntheticDeck("synthetic-deck\nslides 3\n");
    ASSERT_TRUE(p.deck);
    EXPECT_EQ(p.deck->slide(1).width, 1280);
    EXPECT_EQ(p.deck->slide(1).height, 720);
    // Only neighbouring slides are compared; the test does not require all three colours to
    // differ.
    EXPECT_NE(p.deck->slide(1).rgb, p.deck->slide(2).rgb);
    EXPECT_NE(p.deck->slide(2).rgb, p.deck->slide(3).rgb);
}

TEST(SyntheticDeckTest, RejectsBadDescriptionsNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 0"},
        {"PK\x03\x04 a real pptx", "line 1: not a synthetic deck"},
        {"synthetic-deck\nslides -1\n", "line 2: bad slide count"},
        {"synthetic-deck\nsize 0 720\n", "line 2: bad size"},
        {"synthetic-deck\nsize 99999 720\n", "line 2: bad size"},
        {"synthetic-deck\n\ncolour red\n", "line 3: bad colour"},
        {"synthetic-deck\nslide 0 size 1 1\n", "line 2: bad slide number"},
        {"synthetic-deck\nslide 1 shape round\n", "line 2: unknown slide setting"},
        {"synthetic-deck\nslide 1 hidden yes\n", "line 2: unknown slide setting"},
        {"synthetic-deck\nexplode\n", "line 2: unknown directive \"explode\""},
        {"synthetic-deck\ncrash-export x\n", "line 2: bad slide number"},
        {"synthetic-deck\nallocate-open 0\n", "line 2: bad amount of memory"},
        {"synthetic-deck\nallocate-export 0 10\n", "line 2: bad slide number"},
        {"synthetic-deck\nallocate-export 1 lots\n", "line 2: bad amount of memory"},
    };
    for (const auto& c : cases) {
        const SyntheticDeckParse p = parseSyntheticDeck(c.text);
        EXPECT_FALSE(p.deck) << c.text;
        // A substring search rather than equality, so the message may carry more text after the
        // line prefix.
        EXPECT_NE(p.error.find(c.error), std::string::npos) << c.text << " -> " << p.error;
    }
}

}  // namespace
}  // namespace dw::office
