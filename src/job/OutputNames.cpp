/*
 * Derives the base name a presentation's pictures take, and builds picture file names from a
 * prefix, that base and a slide number. The trapped baseNameOf reports each step of the derivation
 * to a StepTrap by number. The plain one works from the last dot directly, and the rule-taking
 * form adds the Visible fallbacks to it. slidePicture and combinedPicture build each name twice:
 * once with the prefix and written base for the file, once with no prefix and the shown base for
 * what the user sees.
 */
#include "job/OutputNames.h"

#include <QStringList>

#include "report/StepTrap.h"
#include "util/Paths.h"

namespace dw {

QString baseNameOf(StepTrap& trap, const QString& sourcePath) {
    const QChar sep = separator(nativePathStyle());
    QStringList pieces;
    QString fileName;
    QStringList parts;
    QString text;
    // The last piece after splitting on the native separator is the file name.
    trap.step(100, [&] { pieces = sourcePath.split(sep); });
    trap.step(102, [&] { fileName = pieces.isEmpty() ? QString() : pieces.last(); });
    trap.step(104, [&] { parts = fileName.split(QLatin1Char('.')); });
    trap.step(106, [&] { text.clear(); });
    // Every dot-piece but the last is rejoined with a trailing dot: "q3.final.pptx" gives
    // "q3.final." and ".talk.pptx" gives ".talk.".
    trap.step(108, [&] {
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            text += parts[i] + QLatin1Char('.');  // steps 110 and 112 of each pass
        }
    });
    // A name with no dot leaves text empty, so nothing is chopped and "" is returned.
    if (trap.test(114, [&] { return !text.isEmpty(); })) {
        trap.step(116, [&] { text.chop(1); });
    }
    return text;
}

QString baseNameOf(const QString& sourcePath) {
    const QString fileName = fileNameOfPath(sourcePath);
    // The last dot splits off the extension; ".pptx" gives "", and "notes", having no dot, gives
    // "" too.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.left(dot);
}

QString baseNameOf(const QString& sourcePath, BaseNames rule) {
    QString base = baseNameOf(sourcePath);
    if (rule == BaseNames::Window) {
        return base;
    }
    // Visible example: "notes" has no extension, so the whole name is used; "..." gives "..",
    // which, stripped of dots, falls back to "presentation".
    if (base.isEmpty()) {
        base = fileNameOfPath(sourcePath);
    }
    while (base.startsWith(QLatin1Char('.'))) {
        base.remove(0, 1);
    }
    return base.isEmpty() ? QStringLiteral("presentation") : base;
}

PictureName::PictureName(const QString& fileName)
    : file(fileName), shown(fileNameOfPath(fileName)) {}

QString slideFileStem(const QString& prefix, const QString& baseName, qint16 n) {
    return prefix + baseName + QStringLiteral("_Slide") + QString::number(n);
}

QString slidePictureName(const QString& prefix, const QString& baseName, qint16 n,
                         PictureFormat format) {
    // Folding separators here, as keyOf does for its keys, keeps a picture's name and its claim
    // key in agreement.
    return collapseSeparators(slideFileStem(prefix, baseName, n) + QLatin1Char('.') +
                              pictureExtension(format));
}

QString combinedPictureName(const QString& prefix, const QString& baseName, PictureFormat format) {
    return collapseSeparators(prefix + baseName + QLatin1Char('.') + pictureExtension(format));
}

PictureName slidePicture(const QString& prefix, const QString& baseName, const QString& shownBase,
                         qint16 n, PictureFormat format) {
    // The shown name drops the prefix and uses the shown base, so a picture written under a stored
    // name is reported under the base its user sees.
    return {slidePictureName(prefix, baseName, n, format),
            slidePictureName(QString(), shownBase, n, format)};
}

PictureName combinedPicture(const QString& prefix, const QString& baseName,
                            const QString& shownBase, PictureFormat format) {
    return {combinedPictureName(prefix, baseName, format),
            combinedPictureName(QString(), shownBase, format)};
}

}  // namespace dw
