#include "util/ApplicationTitle.h"

namespace dw {

namespace {

QString& TitleStorage() {
    static QString title = QString::fromUtf16(kProductName);
    return title;
}

}  // namespace

QString ApplicationTitleFrom(const QString& productName) {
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

void SetApplicationTitle() {
    TitleStorage() = ApplicationTitleFrom(QString::fromUtf16(kProductName));
}

QString ApplicationTitle() {
    return TitleStorage();
}

}  // namespace dw
