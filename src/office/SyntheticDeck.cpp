/*
 * Turns the text of a synthetic deck into a SyntheticDeck and answers what one slide of it looks
 * like. The first line must read synthetic-deck, and each other line holds one directive.
 * parseSyntheticDeck splits a line into words and offers it in turn to the look, failure and cost
 * groups. The first group that knows both the word and the word count takes the line: an empty
 * string means taken, and any other text is the reason it was refused. Parsing stops at the first
 * refused or unknown line and names that line's number. Otherwise a later directive overwrites an
 * earlier one, while font mappings and hidden slides add up.
 */
#include "office/SyntheticDeck.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace dw::office {
namespace {

// The whole text must be a decimal number within low and high inclusive. For a range of 1 to 100,
// "12" gives 12, while "12px", " 12", "+12" and "0" give nothing.
std::optional<std::int64_t> number(const std::string& text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Only the form #RRGGBB is accepted, in upper- or lower-case hex. "#10a0ff" gives 0x10A0FF, while
// "#fff" or a value with no leading hash gives nothing.
std::optional<std::uint32_t> colour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (ec != std::errc() || end != text.data() + 7)
        return std::nullopt;
    return value;
}

// The text after the first `skip` words of a line.
std::string rest(const std::string& line, int skip) {
    // Only spaces separate words here. For "fail-export 3 Slide broke" with skip 2 it returns
    // "Slide broke", and a line with no more than skip words gives an empty string.
    std::size_t at = 0;
    for (int i = 0; i < skip; ++i) {
        at = line.find_first_not_of(' ', at);
        at = line.find(' ', at);
        if (at == std::string::npos)
            return {};
    }
    at = line.find_first_not_of(' ', at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

// Strips spaces only, at both ends: "  Serif  " gives "Serif", and a text of only spaces gives an
// empty string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "requested = used, used ...": nothing without a requested family or any used one.
std::optional<FontMapping> fontMapping(const std::string& text) {
    // The text is split at the first '='. "Serif = Alpha, , Beta" maps Serif to Alpha and Beta,
    // and the empty entry is skipped.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    FontMapping mapping{trimmed(text.substr(0, equals)), {}};
    std::istringstream used(text.substr(equals + 1));
    for (std::string name; std::getline(used, name, ',');) {
        if (!trimmed(name).empty())
            mapping.used.push_back(trimmed(name));
    }
    if (mapping.requested.empty() || mapping.used.empty())
        return std::nullopt;
    return mapping;
}

// These bound a slide's side in either direction and an allocation in megabytes. 1024 × 1024 MB is
// 2^40 bytes once allocate shifts it.
constexpr std::int64_t kMaxSide = 20000;
constexpr std::int64_t kMaxAllocationMb = 1024 * 1024;

}  // namespace

// Slide numbers start at 1 and cycle through eight colours, so slides 1 and 9 share the first.
std::uint32_t defaultSlideColour(std::int64_t n) {
    static constexpr std::uint32_t kColours[] = {0xC0392B, 0x2980B9, 0x27AE60, 0x8E44AD,
                                                 0xF39C12, 0x16A085, 0x7F8C8D, 0xD35400};
    return kColours[static_cast<std::size_t>((n - 1) % 8)];
}

SyntheticSlide SyntheticDeck::slide(std::int64_t n) const {
    SyntheticSlide s;
    // A slide's own size or colour wins. A colour then falls back to the deck's colour, and then
    // to the cycle by slide number. Nothing here checks n against the slide count.
    s.width = slideWidth.count(n) ? slideWidth.at(n) : width;
    s.height = slideHeight.count(n) ? slideHeight.at(n) : height;
    s.rgb = slideRgb.count(n) ? slideRgb.at(n) : rgb.value_or(defaultSlideColour(n));
    return s;
}

namespace {

using Words = std::vector<std::string>;
// A directive's error, empty when it was taken; none when its word is not one of the group's.
using Taken = std::optional<std::string>;

// "slide N ...": one slide's size, colour, hiddenness or fonts.
std::string slideSetting(SyntheticDeck& deck, const Words& w, const std::string& line) {
    // This is called only with at least three words, so w[2] exists. Numbers up to 100000 are
    // taken even when they pass the deck's slide count.
    const auto n = number(w[1], 1, 100000);
    if (!n)
        return "bad slide number";
    // Each setting needs its exact word count: "slide 2 size 800" ends as an unknown slide
    // setting.
    if (w[2] == "size" && w.size() == 5) {
        const auto x = number(w[3], 1, kMaxSide);
        const auto y = number(w[4], 1, kMaxSide);
        if (!x || !y)
            return "bad size";
        deck.slideWidth[*n] = *x;
        deck.slideHeight[*n] = *y;
    } else if (w[2] == "colour" && w.size() == 4) {
        const auto c = colour(w[3]);
        if (!c)
            return "bad colour";
        deck.slideRgb[*n] = *c;
    } else if (w[2] == "hidden" && w.size() == 3) {
        deck.hidden.insert(*n);
    } else if (w[2] == "font") {
        // The mapping is everything after "slide N font", so family names may contain spaces.
        const auto mapping = fontMapping(rest(line, 3));
        if (!mapping)
            return "bad font mapping";
        deck.slideFonts[*n].push_back(*mapping);
    } else {
        return "unknown slide setting";
    }
    return {};
}

// What the deck looks like: its slides, their sizes and colours, the fonts its text asks for.
Taken lookDirective(SyntheticDeck& deck, const Words& w, const std::string& line) {
    const std::string& key = w[0];
    // A key with the wrong word count falls through every group. "size 800" therefore ends as
    // unknown directive "size" rather than bad size.
    if (key == "slides" && w.size() == 2) {
        const auto n = number(w[1], 0, 100000);
        if (!n)
            return "bad slide count";
        deck.slides = *n;
    } else if (key == "size" && w.size() == 3) {
        const auto x = number(w[1], 1, kMaxSide);
        const auto y = number(w[2], 1, kMaxSide);
        if (!x || !y)
            return "bad size";
        deck.width = *x;
        deck.height = *y;
    } else if (key == "colour" && w.size() == 2) {
        // deck.rgb takes the parse result directly. A bad colour stops the whole parse, so the
        // empty value never reaches slide().
        deck.rgb = colour(w[1]);
        if (!deck.rgb)
            return "bad colour";
    } else if (key == "slide" && w.size() >= 3) {
        // The returned text always counts as an answer, so a slide line never reaches the other
        // groups.
        return slideSetting(deck, w, line);
    } else if (key == "font") {
        const auto mapping = fontMapping(rest(line, 1));
        if (!mapping)
            return "bad font mapping";
        deck.fonts.push_back(*mapping);
    } else if (key == "fonts-untracked" && w.size() == 1) {
        deck.fontsUntracked = true;
    } else {
        return std::nullopt;
    }
    return std::string();
}

// How the deck fails: refused, crashed, hung, slow or greedy, at its open or at a slide.
Taken failureDirective(SyntheticDeck& deck, const Words& w, const std::string& line) {
    const std::string& key = w[0];
    if (key == "fail-open") {
        // The message is the rest of the line, inner spaces kept; "fail-open" alone leaves an
        // empty message.
        deck.failOpen = rest(line, 1);
    } else if (key == "fail-export" && w.size() >= 2) {
        const auto n = number(w[1], 1, 100000);
        if (!n)
            return "bad slide number";
        // A later fail-export for the same slide replaces its message.
        deck.failExport[*n] = rest(line, 2);
    } else if (key == "fail-kind" && w.size() == 2) {
        const auto kind = failureKindNamed(w[1]);
        if (!kind)
            return "unknown kind of failure";
        // The kind, like the detail below, is shared by fail-open and by every fail-export.
        deck.failureKind = *kind;
    } else if (key == "fail-detail") {
        deck.failureDetail = rest(line, 1);
    } else if (key == "crash-open" && w.size() == 1) {
        deck.crashOpen = true;
    } else if (key == "hang-open" && w.size() == 1) {
        deck.hangOpen = true;
    } else if ((key == "crash-export" || key == "hang-export") && w.size() == 2) {
        const auto n = number(w[1], 1, 100000);
        if (!n)
            return "bad slide number";
        (key == "crash-export" ? deck.crashExport : deck.hangExport) = *n;
    } else {
        return std::nullopt;
    }
    return std::string();
}

// How much time and memory the deck takes.
Taken costDirective(SyntheticDeck& deck, const Words& w) {
    const std::string& key = w[0];
    if ((key == "delay-open" || key == "delay-export") && w.size() == 2) {
        // Delays run from 0 to 3600000 ms, and delay() skips a value of 0.
        const auto ms = number(w[1], 0, 3600000);
        if (!ms)
            return "bad delay";
        (key == "delay-open" ? deck.delayOpenMs : deck.delayExportMs) = *ms;
    } else if (key == "allocate-open" && w.size() == 2) {
        const auto mb = number(w[1], 1, kMaxAllocationMb);
        if (!mb)
            return "bad amount of memory";
        deck.allocateOpenMb = *mb;
    } else if (key == "allocate-export" && w.size() == 3) {
        const auto n = number(w[1], 1, 100000);
        const auto mb = number(w[2], 1, kMaxAllocationMb);
        // When both values are bad, the slide number is the one reported.
        if (!n || !mb)
            return n ? "bad amount of memory" : "bad slide number";
        deck.allocateExportMb[*n] = *mb;
    } else {
        return std::nullopt;
    }
    return std::string();
}

// A line's words; none for a blank line or a comment.
Words wordsOf(const std::string& line) {
    // A comment is a line whose first non-space character is '#'. A colour later in a line does
    // not make it one.
    if (const auto first = line.find_first_not_of(' ');
        first != std::string::npos && line[first] == '#') {
        return {};
    }
    // Words split on any whitespace, so tabs separate words here even though rest() counts only
    // spaces.
    std::istringstream words(line);
    Words w;
    for (std::string word; words >> word;)
        w.push_back(word);
    return w;
}

}  // namespace

SyntheticDeckParse parseSyntheticDeck(const std::string& text) {
    SyntheticDeckParse result;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    SyntheticDeck deck;
    // This returns a copy of result with only the error set, so a refused text yields no deck.
    auto bad = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNumber) + ": " + why;
        return result;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // A trailing carriage return is dropped, so files with CRLF line ends parse the same way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lineNumber == 1) {
            // The marker must be the whole first line, with no spaces and no comment.
            if (line != "synthetic-deck")
                return bad("not a synthetic deck");
            continue;
        }
        const Words w = wordsOf(line);
        if (w.empty())
            continue;
        // The groups are tried in order. No value means the key was not that group's, and an empty
        // string means the line was taken.
        Taken taken = lookDirective(deck, w, line);
        if (!taken)
            taken = failureDirective(deck, w, line);
        if (!taken)
            taken = costDirective(deck, w);
        if (!taken)
            return bad("unknown directive \"" + w[0] + "\"");
        if (!taken->empty())
            return bad(*taken);
    }
    if (lineNumber == 0)
        return bad("not a synthetic deck");
    result.deck = deck;
    return result;
}

}  // namespace dw::office
