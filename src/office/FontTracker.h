#pragma once

#include <string>
#include <vector>

#include "protocol/FontUseList.h"

namespace dw::office {

// LibreOffice's record of how requested fonts were mapped to the fonts that drew text
// (css::awt::XFontMappingUse, LibreOffice 7.3 and later): every text layout adds to it while
// it records. It is one record for the whole process, so a helper has one tracker. Names are
// LibreOffice's: "family" or "family/style". Failures throw BackendFailure.
class FontTracker {
  public:
    virtual ~FontTracker() = default;
    // Forgets what was recorded and records from now on.
    virtual void start() = 0;
    // What was recorded since start(); recording stops.
    virtual std::vector<FontMapping> finish() = 0;
    // How text in each family would be drawn, laid out now (Latin and CJK characters alike).
    // Nothing is being recorded then, nor afterwards.
    virtual std::vector<FontMapping> probe(const std::vector<std::string>& families) = 0;
};

// The family of a name as the tracker gives it ("Carlito/Bold" → "Carlito").
std::string familyOfTrackedName(const std::string& name);

// The mappings by family: styles dropped, a family that drew several levels in a row named
// once, each mapping once, in their first order.
std::vector<FontMapping> familyMappings(const std::vector<FontMapping>& tracked);

// The mappings of both, each once, those of before first.
void addMappings(std::vector<FontMapping>& into, const std::vector<FontMapping>& more);

}  // namespace dw::office
