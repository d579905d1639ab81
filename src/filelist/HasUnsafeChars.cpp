/*
 * Checks each UTF-16 unit and returns at the first C0 or C1 control character or "?".
 */
#include "filelist/HasUnsafeChars.h"

namespace dw {

bool hasUnsafeChars(const QString& name) {
    for (const QChar c : name) {
        const char16_t v = c.unicode();
        if (v < 32 || (v >= 127 && v <= 159) || v == u'?') {
            return true;
        }
    }
    return false;
}

}  // namespace dw
