#pragma once

#include <QString>
#include <QtGlobal>

namespace dw {

struct ConversionContext;

// Every slide of the presentation at sourcePath becomes prefix + BaseName + "_Slide<n>.jpg".
// Failures are reported step by step through the context's dialogs; always returns.
void SaveEachSlideAsImage(ConversionContext& context, const QString& sourcePath,
                          const QString& prefix);

// Slide x alone, as prefix + BaseName + "_Slide<x>.jpg"; nothing when the deck is shorter.
void SaveXSlideAsImage(ConversionContext& context, const QString& sourcePath, qint16 x,
                       const QString& prefix);

}  // namespace dw
