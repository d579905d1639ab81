#pragma once

#include <QString>
#include <QtGlobal>

namespace dw {

class StepTrap;

// The source file's name without folder and last extension ("q3.final.pptx" -> "q3.final",
// "notes" -> ""), worked out as steps 100 to 116 of the trap.
QString baseNameOf(StepTrap& trap, const QString& sourcePath);
// The same name, where no step is reported.
QString baseNameOf(const QString& sourcePath);

// prefix + base + "_Slide" + n, unpadded.
QString slideFileStem(const QString& prefix, const QString& baseName, qint16 n);

// The output picture of slide n: the stem + ".jpg", collapsed.
QString slidePictureName(const QString& prefix, const QString& baseName, qint16 n);

// The whole-presentation picture: prefix + base + ".jpg", collapsed.
QString combinedPictureName(const QString& prefix, const QString& baseName);

}  // namespace dw
