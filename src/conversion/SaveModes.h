#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// The five save modes, in the order the drop-down lists them; compared by exact text.
inline const QString kModeEachSlide =
    QStringLiteral("Save each slide as separate image for all slides in file");
inline const QString kModeAllSlidesOneImage = QStringLiteral("Save all slides as one big image");
inline const QString kModeFirstSlide = QStringLiteral("Save first slide as one image");
inline const QString kModeSecondSlide = QStringLiteral("Save second slide as one image");
inline const QString kModeXSlide = QStringLiteral("Save x slide as one image");

inline QStringList saveModes() {
    return {kModeEachSlide, kModeAllSlidesOneImage, kModeFirstSlide, kModeSecondSlide, kModeXSlide};
}

}  // namespace dw
