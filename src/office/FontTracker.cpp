#include "office/FontTracker.h"

#include <set>
#include <utility>

namespace dw::office {

std::string familyOfTrackedName(const std::string& name) {
    // LibreOffice adds "/style" only when the font has a style name; a family name with a
    // slash of its own is rare enough to lose its tail here.
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return name;
    return name.substr(0, slash);
}

std::vector<FontMapping> familyMappings(const std::vector<FontMapping>& tracked) {
    std::vector<FontMapping> families;
    families.reserve(tracked.size());
    for (const FontMapping& mapping : tracked) {
        FontMapping family{familyOfTrackedName(mapping.requested), {}};
        if (family.requested.empty())
            continue;
        for (const std::string& used : mapping.used) {
            const std::string name = familyOfTrackedName(used);
            if (family.used.empty() || family.used.back() != name)
                family.used.push_back(name);
        }
        families.push_back(std::move(family));
    }
    std::vector<FontMapping> once;
    addMappings(once, families);
    return once;
}

void addMappings(std::vector<FontMapping>& into, const std::vector<FontMapping>& more) {
    // A deck may name thousands of fonts: no pairwise comparison.
    using Key = std::pair<std::string, std::vector<std::string>>;
    std::set<Key> seen;
    for (const FontMapping& mapping : into)
        seen.emplace(mapping.requested, mapping.used);
    for (const FontMapping& mapping : more) {
        if (seen.emplace(mapping.requested, mapping.used).second)
            into.push_back(mapping);
    }
}

}  // namespace dw::office
