#pragma once

#include <QString>
#include <QtGlobal>

#include "pictures/SavePicture.h"

namespace dw {

class StepTrap;

// The source file's name without folder and last extension ("q3.final.pptx" -> "q3.final",
// "notes" -> ""), worked out as steps 100 to 116 of the trap.
QString baseNameOf(StepTrap& trap, const QString& sourcePath);
// The same name, where no step is reported.
QString baseNameOf(const QString& sourcePath);

// prefix + base + "_Slide" + n, unpadded.
QString slideFileStem(const QString& prefix, const QString& baseName, qint16 n);

// The output picture of slide n: the stem + ".jpg" (or the format's own), collapsed.
QString slidePictureName(const QString& prefix, const QString& baseName, qint16 n,
                         PictureFormat format = PictureFormat::Jpeg);

// The whole-presentation picture: prefix + base + ".jpg" (or the format's own), collapsed.
QString combinedPictureName(const QString& prefix, const QString& baseName,
                            PictureFormat format = PictureFormat::Jpeg);

}  // namespace dw
