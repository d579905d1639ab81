#pragma once

// How a deck's text was drawn, as FONTUSE carries it (OfficeProtocol.h), and the family names
// FONTPROBE asks about. Plain C++ for both sides.
//
// FONTUSE's payload has one line for each way a requested font family was drawn: the family
// asked for, then the families that drew it, each after a tab. The first of those drew the
// text; any others drew characters the first one lacks. Lines end with "\n". Names are UTF-8
// without control characters, at most kMaxFontNameBytes long.
//
// FONTPROBE's payload is family names, one a line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dw::office {

struct FontMapping {
    std::string requested;
    std::vector<std::string> used;

    bool operator==(const FontMapping&) const = default;
};

inline constexpr std::size_t kMaxFontNameBytes = 200;
// The most families one FONTPROBE asks about.
inline constexpr std::size_t kMaxProbedFamilies = 64;

// A font name as the lists carry it. Names come from the decks, made by strangers: what a
// terminal or a log line would act on instead of showing (control characters, line
// separators, the marks that reverse or hide text) and bytes that are not UTF-8 become
// U+FFFD, and a long name is cut at a character's boundary.
std::string listableFontName(std::string_view name);

// FONTUSE's payload. Mappings that would make it longer than maxBytes are left out; the
// ones that drew text with another family go first, so those are the last to be lost.
struct FontUsePayload {
    std::string text;
    std::int64_t leftOut = 0;  // mappings that did not fit
};
FontUsePayload encodeFontUse(const std::vector<FontMapping>& mappings, std::size_t maxBytes);
// Nothing for a payload that breaks the rules above.
std::optional<std::vector<FontMapping>> decodeFontUse(std::string_view text);

// FONTPROBE's payload; decoding gives nothing for more than kMaxProbedFamilies names, an
// empty one, or one with a control character.
std::string encodeFamilyList(const std::vector<std::string>& families);
std::optional<std::vector<std::string>> decodeFamilyList(std::string_view text);

}  // namespace dw::office
