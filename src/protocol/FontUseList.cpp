/*
 * Builds and checks the FONTUSE and FONTPROBE payloads. On the sending side each name goes through
 * listableFontName, which decodes UTF-8 with nextCodePoint and replaces malformed bytes and
 * characters that act instead of showing with U+FFFD. It then re-encodes with appendUtf8 and cuts
 * the name at kMaxFontNameBytes. The decoders split text with lines and refuse the whole payload
 * at the first line or field that breaks the format, so a caller gets either every mapping or
 * nothing.
 */
#include "protocol/FontUseList.h"

#include <algorithm>

namespace dw::office {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of text from at (moved past it); kReplacement for a byte that starts
// no well-formed UTF-8 sequence (that byte alone is consumed).
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    // A sequence cut off by the end of text is refused before any byte past the end is read.
    if (at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are refused. As with every bad sequence,
    // only the lead byte is consumed, so C0 80 (an overlong zero) yields two U+FFFD, one for each
    // byte.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return value;
}

void appendUtf8(std::string& out, char32_t c) {
    // c is at most 0x10FFFF here, because it comes from nextCodePoint or is kReplacement, so four
    // bytes always suffice.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What a terminal or a log acts on instead of showing: C0 and C1 controls, DEL, the line and
// paragraph separators, and the marks that embed, override or isolate a text's direction.
bool actsInsteadOfShowing(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Checks bytes, not characters: only C0 controls and DEL are looked for.
bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The lines of text, each without its "\n"; nothing when the last one has none.
std::optional<std::vector<std::string_view>> lines(std::string_view text) {
    std::vector<std::string_view> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Text that does not end in "\n" is refused whole; empty text gives an empty list.
        if (end == std::string_view::npos)
            return std::nullopt;
        found.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return found;
}

std::string lineOf(const FontMapping& mapping) {
    // Every name passes through listableFontName, which turns tab and newline into U+FFFD, so no
    // name can split its line or field.
    std::string line = listableFontName(mapping.requested);
    for (const std::string& used : mapping.used)
        line += '\t' + listableFontName(used);
    return line + '\n';
}

// Drawn with the family asked for, as far as names tell without the font database.
bool drawnAsAsked(const FontMapping& mapping) {
    return !mapping.used.empty() && mapping.used.front() == mapping.requested;
}

}  // namespace

std::string listableFontName(std::string_view name) {
    std::string out;
    std::size_t at = 0;
    while (at < name.size()) {
        char32_t c = nextCodePoint(name, at);
        if (actsInsteadOfShowing(c))
            c = kReplacement;
        std::string one;
        appendUtf8(one, c);
        // The cut falls between characters. With 199 bytes kept, a following 2-byte character or a
        // 3-byte U+FFFD is dropped, and the loop stops there at 199 bytes.
        if (out.size() + one.size() > kMaxFontNameBytes)
            break;
        out += one;
    }
    return out;
}

FontUsePayload encodeFontUse(const std::vector<FontMapping>& mappings, std::size_t maxBytes) {
    std::vector<const FontMapping*> order;
    for (const FontMapping& mapping : mappings)
        order.push_back(&mapping);
    // Mappings drawn with another family move to the front; stable_partition keeps the given order
    // within each group.
    std::stable_partition(order.begin(), order.end(),
                          [](const FontMapping* m) { return !drawnAsAsked(*m); });
    FontUsePayload payload;
    for (const FontMapping* mapping : order) {
        const std::string line = lineOf(*mapping);
        // A line that does not fit is skipped rather than ending the loop, so a shorter later line
        // may still fit. A mapping with no requested name is always left out and counted.
        if (mapping->requested.empty() || payload.text.size() + line.size() > maxBytes) {
            ++payload.leftOut;
            continue;
        }
        payload.text += line;
    }
    return payload;
}

std::optional<std::vector<FontMapping>> decodeFontUse(std::string_view text) {
    const auto found = lines(text);
    if (!found)
        return std::nullopt;
    std::vector<FontMapping> mappings;
    for (std::string_view line : *found) {
        FontMapping mapping;
        std::size_t from = 0;
        while (true) {
            const std::size_t tab = line.find('\t', from);
            // With no further tab, tab is npos and substr takes the rest of the line.
            const std::string_view field = line.substr(from, tab - from);
            if (field.empty() || field.size() > kMaxFontNameBytes || hasControl(field))
                return std::nullopt;
            (from == 0 ? mapping.requested : mapping.used.emplace_back()) = std::string(field);
            if (tab == std::string_view::npos)
                break;
            from = tab + 1;
        }
        mappings.push_back(std::move(mapping));
    }
    return mappings;
}

std::string encodeFamilyList(const std::vector<std::string>& families) {
    std::string text;
    for (const std::string& family : families)
        text += listableFontName(family) + '\n';
    return text;
}

std::optional<std::vector<std::string>> decodeFamilyList(std::string_view text) {
    const auto found = lines(text);
    // More than kMaxProbedFamilies lines are refused before any line is checked.
    if (!found || found->size() > kMaxProbedFamilies)
        return std::nullopt;
    std::vector<std::string> families;
    for (std::string_view line : *found) {
        if (line.empty() || line.size() > kMaxFontNameBytes || hasControl(line))
            return std::nullopt;
        families.emplace_back(line);
    }
    return families;
}

}  // namespace dw::office
