#include "settings/SettingValues.h"

#include <limits>

#include "settings/Failure.h"
#include "util/Numbers.h"

namespace dw {

namespace {

template <typename Int>
Int ToInteger(const QString& text) {
    const std::optional<double> number = ParseNumber(text);
    if (!number) {
        throw Failure(QStringLiteral("Type mismatch"), kErrTypeMismatch);
    }
    const double rounded = RoundHalfEven(*number);
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max()) {
        throw Failure(QStringLiteral("Overflow"), kErrOverflow);
    }
    return static_cast<Int>(rounded);
}

}  // namespace

qint16 ToInteger16(const QString& text) {
    return ToInteger<qint16>(text);
}

qint32 ToInteger32(const QString& text) {
    return ToInteger<qint32>(text);
}

bool ToTruth(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    const std::optional<double> number = ParseNumber(trimmed);
    if (!number) {
        throw Failure(QStringLiteral("Type mismatch"), kErrTypeMismatch);
    }
    return *number != 0.0;
}

QString TruthWord(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace dw
