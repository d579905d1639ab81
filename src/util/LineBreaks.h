#pragma once

#include <QString>

namespace dw {

// The program's texts break lines with CR LF or a lone CR, as message boxes always took them;
// Qt's labels and terminals break only at LF.
inline QString withLineBreaks(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace dw
