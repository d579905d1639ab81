#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace dw {

// Whole numbers written as ranges: "2-5,8" is 2, 3, 4, 5 and 8.
//
// Parses text of comma-separated numbers and ranges (a-b with 1 <= a <= b); spaces around the
// parts are allowed. The numbers up to max come back sorted, each once (numbers past max are
// left out: they name nothing). Nothing for malformed text.
std::optional<std::vector<int>> parseNumberRanges(const QString& text, int max = 32767);

// The shortest such text for sorted, distinct numbers: {1, 2, 3, 5} gives "1-3,5".
QString formatNumberRanges(const std::vector<int>& numbers);

}  // namespace dw
