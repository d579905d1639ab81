#pragma once

#include <QString>

namespace dw {

// The product name as the program names itself.
inline constexpr char16_t kProductName[] = u"Dapplewick";

// Cuts productName at its last space, at least once, until it is at most 40 characters.
// A text with no space left to cut at is kept whole.
QString ApplicationTitleFrom(const QString& productName);

// Sets the title that message boxes without a caption of their own show.
void SetApplicationTitle();

// The title set by SetApplicationTitle (the product name until then).
QString ApplicationTitle();

}  // namespace dw
