/*
 * Sets the bar to run 0 to 100 with centred text, and setCaption stores the caption and repaints
 * so the bar shows it.
 */
#include "app/CaptionProgressBar.h"

namespace dw {

CaptionProgressBar::CaptionProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void CaptionProgressBar::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

}  // namespace dw
