#pragma once

#include <QString>
#include <QtGlobal>

namespace dw {

struct ConversionContext;

// Every slide of the presentation at sourcePath becomes prefix + baseName + "_Slide<n>.jpg".
// Failures are reported step by step through the context's dialogs; always returns.
void saveEachSlideAsImage(ConversionContext& context, const QString& sourcePath,
                          const QString& prefix);

// Slide x alone, as prefix + baseName + "_Slide<x>.jpg"; nothing when the deck is shorter.
void saveXSlideAsImage(ConversionContext& context, const QString& sourcePath, qint16 x,
                       const QString& prefix);

}  // namespace dw
