#pragma once

#include <optional>

#include <QString>

namespace dw {

// The number a text stands for, as a user would type it: C-locale or the system locale's
// decimal form, surrounding blanks allowed. Nothing for the empty text or anything else.
std::optional<double> parseNumber(const QString& text);

// Nearest whole number, a half going to the even neighbour.
double roundHalfEven(double value);

}  // namespace dw
