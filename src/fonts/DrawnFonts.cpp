#include "fonts/DrawnFonts.h"

#include <algorithm>
#include <set>
#include <utility>

namespace dw {

void DrawnFonts::add(const DrawnFonts& more) {
    // A deck may name thousands of fonts: no pairwise comparison.
    std::set<std::pair<QString, QStringList>> seen;
    for (const FontMapping& mapping : mappings) {
        seen.emplace(mapping.requested, mapping.used);
    }
    for (const FontMapping& mapping : more.mappings) {
        if (seen.emplace(mapping.requested, mapping.used).second) {
            mappings.push_back(mapping);
        }
    }
    // Several helpers leave out much the same: the most any left out is what is known.
    leftOut = std::max(leftOut, more.leftOut);
}

}  // namespace dw
