/*
 * Parses comma-separated numbers and ranges into a sorted, duplicate-free list capped at max, and
 * formats such a list back as ranges; one malformed part fails the whole parse.
 */
#include "util/NumberRanges.h"

#include <algorithm>

#include <QStringList>

namespace dw {

namespace {

// A whole number of digits only (no sign, no blanks inside), at least 1.
std::optional<qint64> number(const QString& text) {
    const QString digits = text.trimmed();
    // At most 18 digits always fits in qint64, so toLongLong cannot overflow.
    if (digits.isEmpty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })) {
        return std::nullopt;
    }
    const qint64 n = digits.toLongLong();
    // Zero passes the digit test, so it is rejected here.
    return n >= 1 ? std::optional(n) : std::nullopt;
}

}  // namespace

std::optional<std::vector<int>> parseNumberRanges(const QString& text, int max) {
    std::vector<int> numbers;
    bool any = false;
    for (const QString& part : text.split(QLatin1Char(','))) {
        // Only the first dash splits: "1-2-3" fails because "2-3" is not all digits, and "-3" or
        // "3-" leave one side empty.
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        const std::optional<qint64> first = number(dash < 0 ? part : part.left(dash));
        const std::optional<qint64> last = dash < 0 ? first : number(part.mid(dash + 1));
        if (!first || !last || *first > *last) {
            return std::nullopt;
        }
        any = true;
        // Numbers past max are well-formed but name nothing.
        for (qint64 n = *first; n <= std::min<qint64>(*last, max); ++n) {
            numbers.push_back(static_cast<int>(n));
        }
    }
    if (!any) {
        return std::nullopt;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QString formatNumberRanges(const std::vector<int>& numbers) {
    QStringList parts;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
            ++j;
        }
        // {4, 6, 7} gives the parts "4" and "6-7".
        parts << (j == i ? QString::number(numbers[i])
                         : QString::number(numbers[i]) + QLatin1Char('-') +
                               QString::number(numbers[j]));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

}  // namespace dw
