#pragma once

#include <QString>

namespace dw {

struct ConversionContext;

// The slides asked for, stitched into prefix + baseName + ".jpg" in the direction the
// rendering was asked with. Failures go step by step to the context's sink.
void saveAllSlidesAsOneImage(ConversionContext& context, const QString& sourcePath,
                             const QString& prefix);

}  // namespace dw
