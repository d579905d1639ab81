/*
 * Holds the message-box title, which is the product name until setApplicationTitle stores its
 * shortened form.
 */
#include "util/ApplicationTitle.h"

namespace dw {

namespace {

// A function-local static, so it is built on first use and does not depend on the order of static
// initialisation across files.
QString& titleStorage() {
    static QString title = QString::fromUtf16(kProductName);
    return title;
}

}  // namespace

QString applicationTitleFrom(const QString& productName) {
    QString text = productName;
    do {
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
        if (space < 0) {
            break;
        }
        text.truncate(space);
    } while (text.size() > 40);
    return text;
}

void setApplicationTitle() {
    titleStorage() = applicationTitleFrom(QString::fromUtf16(kProductName));
}

QString applicationTitle() {
    return titleStorage();
}

}  // namespace dw
