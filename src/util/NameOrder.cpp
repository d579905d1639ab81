/*
 * Orders names ignoring case, breaking ties between case variants by their exact text.
 */
#include "util/NameOrder.h"

namespace dw {

bool listsBefore(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

}  // namespace dw
