#pragma once

#include <QString>

namespace dw {

// The product name as the program names itself.
inline constexpr char16_t kProductName[] = u"Dapplewick";

// Cuts productName at its last space, at least once, until it is at most 40 characters.
// A text with no space left to cut at is kept whole.
QString applicationTitleFrom(const QString& productName);

// Sets the title that message boxes without a caption of their own show.
void setApplicationTitle();

// The title set by setApplicationTitle (the product name until then).
QString applicationTitle();

}  // namespace dw
