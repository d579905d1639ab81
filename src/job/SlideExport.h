#pragma once

#include <QString>
#include <QtGlobal>

namespace dw {

struct ConversionContext;

// Every slide asked for of the presentation at sourcePath becomes prefix + baseName +
// "_Slide<n>.jpg". Failures go step by step to the context's sink; always returns.
void saveEachSlideAsImage(ConversionContext& context, const QString& sourcePath,
                          const QString& prefix);

// Slide x alone, as prefix + baseName + "_Slide<x>.jpg". A presentation too short for it is a
// failure of its own.
void saveXSlideAsImage(ConversionContext& context, const QString& sourcePath, qint16 x,
                       const QString& prefix);

}  // namespace dw
