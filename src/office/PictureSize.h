#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "office/OfficeBackend.h"

namespace dw::office {

// Pixels at 96 dots per inch for a length in 1/100 mm, rounded the way LibreOffice's graphic
// export rounds a page's size (half a pixel and more goes up).
std::int64_t pixelsAt96Dpi(std::int64_t hundredthsOfMm);

// A length in 1/100 mm from the twips LibreOfficeKit reports for it.
std::int64_t hundredthsOfMmFromTwips(std::int64_t twips);

// The size a picture gets when the client asks for width × height (0: not given) of a slide
// with these proportions: both given, exactly that; one given, the other follows the
// proportions (rounded, at least 1 pixel); none, the slide's default size.
SlideExtent requestedPictureSize(SlideExtent proportions, SlideExtent defaultSize,
                                 std::int64_t width, std::int64_t height);

// Why a picture of this size cannot be made and handed over, or nothing when it can.
std::optional<std::string> pictureSizeProblem(std::int64_t slide, SlideExtent size);

}  // namespace dw::office
