#pragma once

#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QString>

#include "job/OutputNames.h"
#include "pictures/Canvas.h"
#include "pictures/StitchedSize.h"
#include "pictures/StoredPicture.h"

namespace dw {

struct ConversionContext;

// The slide pictures of one presentation, slide n at index n - 1. Empty optional: a list that
// was never sized (the presentation had no slides or did not open).
using PictureList = std::optional<std::vector<StoredPicture>>;

// Stitches the pictures top to bottom (the widest sets the width, a strip of background
// below the last) or left to right (the tallest sets the height), in list order, and writes
// the result to output's file at the context's quality. Each picture is released once drawn.
// A result larger than a JPEG may be, or than memory allows, fails with the JPEG writer's
// report before the canvas is allocated.
void combineImages(ConversionContext& context, const PictureName& output, bool topToBottom,
                   PictureList& pictures, QByteArrayView mark = {});

}  // namespace dw
