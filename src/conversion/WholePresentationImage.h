#pragma once

#include <QString>

namespace dw {

struct ConversionContext;

// All slides of the presentation stitched into prefix + baseName + ".jpg", top to bottom when
// combineDirection() is 1, left to right otherwise. Failures are reported step by step.
void saveAllSlidesAsOneImage(ConversionContext& context, const QString& sourcePath,
                             const QString& prefix);

}  // namespace dw
