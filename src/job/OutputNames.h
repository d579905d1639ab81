#pragma once

#include <QString>
#include <QtGlobal>

#include "pictures/SavePicture.h"

namespace dw {

class StepTrap;

// How the pictures of a presentation are named after it.
enum class BaseNames {
    // Its name without the last extension, as the window names them ("notes" gives "_Slide1").
    Window,
    // The same where there is one, else the whole name, never beginning with a dot: no picture
    // is nameless or hidden ("notes" gives "notes_Slide1", ".talk.pptx" "talk_Slide1").
    Visible,
};

// The source file's name without folder and last extension ("q3.final.pptx" -> "q3.final",
// "notes" -> ""), worked out as steps 100 to 116 of the trap.
QString baseNameOf(StepTrap& trap, const QString& sourcePath);
// The same name, where no step is reported.
QString baseNameOf(const QString& sourcePath);
// The base name its pictures get under rule.
QString baseNameOf(const QString& sourcePath, BaseNames rule);

// A picture's file, and the name it is shown under: the file's own name, unless the file is
// kept under a name of the program's own (an upload's pictures in the service).
struct PictureName {
    // NOLINTNEXTLINE(google-explicit-constructor): a file is shown under its own name
    PictureName(const QString& fileName);
    PictureName(QString fileName, QString shownName)
        : file(std::move(fileName)), shown(std::move(shownName)) {}

    QString file;
    QString shown;
};

// prefix + base + "_Slide" + n, unpadded.
QString slideFileStem(const QString& prefix, const QString& baseName, qint16 n);

// The output picture of slide n: the stem + ".jpg" (or the format's own), collapsed.
QString slidePictureName(const QString& prefix, const QString& baseName, qint16 n,
                         PictureFormat format = PictureFormat::Jpeg);

// The whole-presentation picture: prefix + base + ".jpg" (or the format's own), collapsed.
QString combinedPictureName(const QString& prefix, const QString& baseName,
                            PictureFormat format = PictureFormat::Jpeg);

// The same names with the base they are shown under.
PictureName slidePicture(const QString& prefix, const QString& baseName, const QString& shownBase,
                         qint16 n, PictureFormat format);
PictureName combinedPicture(const QString& prefix, const QString& baseName,
                            const QString& shownBase, PictureFormat format);

}  // namespace dw
