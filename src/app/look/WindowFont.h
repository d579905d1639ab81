#pragma once

#include <QFont>

namespace dw {

// The windows' bold Arial of the given size. Liberation Sans has Arial's metrics, so captions
// fit the way the windows were laid out.
inline QFont arialBold(qreal points) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace dw
