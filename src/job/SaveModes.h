#pragma once

#include <array>
#include <optional>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "render/SlideChoice.h"

namespace dw {

// The five save modes, in the order the drop-down lists them.
enum class SaveMode { EachSlide, AllSlidesOneImage, FirstSlide, SecondSlide, XSlide };

// Everything a front end needs to know of a save mode, in one place.
struct SaveModeEntry {
    SaveMode mode;
    QString text;      // the drop-down's text, which is also how a stored mode is compared
    QString name;      // the command line's word for it
    int dispatchStep;  // the run's step that converts a file in this mode
};

const std::array<SaveModeEntry, 5>& saveModeTable();
const SaveModeEntry& saveModeEntry(SaveMode mode);

// The mode whose drop-down text is exactly text, or whose command-line word is name.
std::optional<SaveMode> saveModeOfText(const QString& text);
std::optional<SaveMode> saveModeOfName(const QString& name);

// The drop-down's texts, in order.
QStringList saveModes();

// Which slides a file is rendered for in mode: every slide (those of extras.listed, leaving
// out hidden ones with extras.skipHidden), all of them stitched in the direction, or the one
// slide (1, 2 or x). The size and the largest stitched side come from extras too.
SlideChoice slideChoiceFor(SaveMode mode, qint16 x, bool topToBottom,
                           const SlideChoice& extras = {});

// The texts the modes were compared by before they had names of their own.
inline const QString kModeEachSlide =
    QStringLiteral("Save each slide as separate image for all slides in file");
inline const QString kModeAllSlidesOneImage = QStringLiteral("Save all slides as one big image");
inline const QString kModeFirstSlide = QStringLiteral("Save first slide as one image");
inline const QString kModeSecondSlide = QStringLiteral("Save second slide as one image");
inline const QString kModeXSlide = QStringLiteral("Save x slide as one image");

}  // namespace dw
