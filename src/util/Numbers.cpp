/*
 * Turns typed text into a finite double, trying the C locale first and the system locale second,
 * and rounds half to even under a rounding mode that is set only for the call.
 */
#include "util/Numbers.h"

#include <cfenv>
#include <cmath>

#include <QLocale>

namespace dw {

std::optional<double> parseNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) {
        value = QLocale::system().toDouble(trimmed, &ok);
    }
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double roundHalfEven(double value) {
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // nearbyint follows the current rounding mode, so with FE_TONEAREST 2.5 gives 2 and 3.5 gives
    // 4.
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}

}  // namespace dw
