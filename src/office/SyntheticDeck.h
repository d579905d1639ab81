#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/FontUseList.h"

#include "report/FailureKind.h"

namespace dw::office {

// A made-up deck for tests, read from a small text file. The first line is
// "synthetic-deck"; then one directive a line (a line starting with "#" is a comment):
//
//   slides <n>                  number of slides (default 1; 0 is allowed)
//   size <width> <height>       pixel size of every slide (default 1280 720)
//   colour <#rrggbb>            colour of every slide (default: a different one per slide)
//   slide <n> size <w> <h>      size of one slide
//   slide <n> colour <#rrggbb>  colour of one slide
//   slide <n> hidden            slide n is hidden in a slide show (still rendered)
//   fail-open <description>     OPEN fails with that description
//   fail-export <n> <description>  RENDER of slide n fails with that description
//   fail-kind <name>            the kind of those failures (report/FailureKind.h:
//                               "password-protected" ...; default "other")
//   fail-detail <text>          what a library would have said of them (for logs)
//   crash-open | crash-export <n>  the helper dies there
//   hang-open | hang-export <n>    the helper never answers there
//   delay-open <ms> | delay-export <ms>  answer only after that long
//   allocate-open <mb> | allocate-export <n> <mb>  the helper takes that much memory there
//                               (and uses it) for the rest of its life
//   font <requested> = <used>[, <used>...]     every slide's text asks for a font family and
//                               is drawn with those (FontUseList.h)
//   slide <n> font <requested> = <used>[, ...]  slide n's text does
//   fonts-untracked             the helper cannot tell which fonts drew this deck
struct SyntheticSlide {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t rgb = 0;
};

struct SyntheticDeck {
    std::int64_t slides = 1;
    std::int64_t width = 1280;
    std::int64_t height = 720;
    std::optional<std::uint32_t> rgb;
    std::map<std::int64_t, std::int64_t> slideWidth, slideHeight;
    std::map<std::int64_t, std::uint32_t> slideRgb;
    std::set<std::int64_t> hidden;
    std::optional<std::string> failOpen;
    std::map<std::int64_t, std::string> failExport;
    FailureKind failureKind = FailureKind::Other;
    std::string failureDetail;
    bool crashOpen = false;
    bool hangOpen = false;
    std::optional<std::int64_t> crashExport, hangExport;
    std::int64_t delayOpenMs = 0;
    std::int64_t delayExportMs = 0;
    std::int64_t allocateOpenMb = 0;
    std::map<std::int64_t, std::int64_t> allocateExportMb;
    std::vector<FontMapping> fonts;
    std::map<std::int64_t, std::vector<FontMapping>> slideFonts;
    bool fontsUntracked = false;

    SyntheticSlide slide(std::int64_t n) const;
};

// The deck, or an error text naming the first bad line.
struct SyntheticDeckParse {
    std::optional<SyntheticDeck> deck;
    std::string error;
};
SyntheticDeckParse parseSyntheticDeck(const std::string& text);

// The colour slide n gets when the deck names none: far apart for neighbouring slides.
std::uint32_t defaultSlideColour(std::int64_t n);

}  // namespace dw::office
