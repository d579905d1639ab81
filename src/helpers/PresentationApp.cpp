/*
 * Default bodies for two optional operations, each throwing a Failure a user can read.
 */
#include "helpers/PresentationApp.h"

#include "report/Failure.h"

namespace dw {

QImage PresentationApp::exportSlideAtSize(qint16 index, QSize size) {
    // Both dimensions zero or less mean the default export size, which exportSlide already gives.
    if (size.width() <= 0 && size.height() <= 0) {
        return exportSlide(index);
    }
    throw Failure(QStringLiteral("The presentation application cannot render at a chosen size."));
}

QList<qint32> PresentationApp::hiddenSlides() {
    throw Failure(
        QStringLiteral("The presentation application cannot tell which slides are hidden."));
}

}  // namespace dw
