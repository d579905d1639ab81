#pragma once

#include <QString>

namespace dw {

struct ConversionContext;

// All slides of the presentation stitched into prefix + BaseName + ".jpg", top to bottom when
// CombineDirection() is 1, left to right otherwise. Failures are reported step by step.
void SaveAllSlidesAsOneImage(ConversionContext& context, const QString& sourcePath,
                             const QString& prefix);

}  // namespace dw
