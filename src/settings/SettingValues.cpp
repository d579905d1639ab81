/*
 * Converts stored setting texts to 16- and 32-bit integers and truth values, and truth values back
 * to the stored words. Both integer sizes share one template, and unreadable or out-of-range text
 * throws a Failure.
 */
#include "settings/SettingValues.h"

#include <limits>

#include "report/Failure.h"
#include "util/Numbers.h"

namespace dw {

namespace {

template <typename Int>
Int toInteger(const QString& text) {
    const std::optional<double> number = parseNumber(text);
    if (!number) {
        throw Failure(QStringLiteral("Type mismatch"), kErrTypeMismatch);
    }
    // The range is tested on the rounded value, the one that is cast, so the cast stays within
    // Int's range.
    const double rounded = roundHalfEven(*number);
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max()) {
        throw Failure(QStringLiteral("Overflow"), kErrOverflow);
    }
    return static_cast<Int>(rounded);
}

}  // namespace

qint16 toInteger16(const QString& text) {
    return toInteger<qint16>(text);
}

qint32 toInteger32(const QString& text) {
    return toInteger<qint32>(text);
}

bool toTruth(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Any other text must be a number: "0" gives false, "-1" gives true, and "yes" throws.
    const std::optional<double> number = parseNumber(trimmed);
    if (!number) {
        throw Failure(QStringLiteral("Type mismatch"), kErrTypeMismatch);
    }
    return *number != 0.0;
}

QString truthWord(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace dw
