/*
 * Hands each source file of a run a base name for its pictures that no earlier file has taken in
 * the same output folder for the same kind of picture. claim keys a name by folder, base and kind.
 * The first file to reach a key owns it in owners_, and a later, different file gets its own base
 * plus a bracketed note. byOwnName_ remembers which files shared an own base, so the note can pick
 * an extension or folder that tells them apart. Calls must come in list order, since each answer
 * depends on every earlier claim; clashMessage only words a renamed claim.
 */
#include "job/OutputClaims.h"

#include <algorithm>

#include <QFileInfo>

#include "job/OutputNames.h"
#include "util/Paths.h"

namespace dw {

namespace {

// The kind letter keeps the slide pictures of a name apart from a whole-presentation picture of
// that same name, and the folded folder makes two spellings of one folder share a key.
QString keyOf(const QString& prefix, const QString& base, bool wholePresentation) {
    // The folder as the pictures' names will have it (a doubled separator folds).
    return collapseSeparators(prefix + separator(nativePathStyle())) + QChar(0x1f) + base +
           QChar(0x1f) + (wholePresentation ? QLatin1Char('W') : QLatin1Char('S'));
}

// ("talk", "pptx") gives "talk (pptx)"; an empty base gives just "(pptx)".
QString withNote(const QString& base, const QString& note) {
    const QString bracketed = QLatin1Char('(') + note + QLatin1Char(')');
    return base.isEmpty() ? bracketed : base + QLatin1Char(' ') + bracketed;
}

}  // namespace

OutputClaims::Claim OutputClaims::claim(const QString& prefix, const QString& sourcePath,
                                        bool wholePresentation) {
    const QString own = baseNameOf(sourcePath, baseNames_);
    const QString ownKey = keyOf(prefix, own, wholePresentation);
    // operator[] adds an empty list the first time a key is seen, and the reference then fills it
    // for later clashes to read.
    QStringList& sameName = byOwnName_[ownKey];
    const auto owner = owners_.constFind(ownKey);
    if (owner == owners_.constEnd()) {
        owners_.insert(ownKey, sourcePath);
        sameName << sourcePath;
        return {own, QString()};
    }
    if (*owner == sourcePath) {
        return {own, QString()};  // the same file listed again writes the same pictures
    }
    const QString clashed = *owner;
    // Where it came from: its extension when no earlier file of that name shares it, else
    // its folder.
    const QString extension = QFileInfo(fileNameOfPath(sourcePath)).suffix();
    // Example: a/talk.ppt then a/talk.pptx: no earlier "talk" file has the suffix pptx, so the
    // note is "pptx". A later b/talk.pptx finds a/talk.pptx sharing pptx, so its folder's name,
    // here "b", is used instead.
    const bool extensionTells =
        !extension.isEmpty() &&
        std::none_of(sameName.begin(), sameName.end(), [&](const QString& p) {
            return QFileInfo(fileNameOfPath(p)).suffix() == extension;
        });
    QString note = extension;
    if (!extensionTells) {
        const QString folder = folderOfPath(sourcePath);
        note = fileNameOfPath(folder.isEmpty() ? folder : folder.chopped(1));
    }
    // When neither extension nor folder gives a note, it falls back to "2".
    if (note.isEmpty()) {
        note = QStringLiteral("2");
    }
    QString base = withNote(own, note);
    // The noted name may itself be taken, so numbering goes on from 2: "talk (b)", then "talk (b
    // 2)", "talk (b 3)".
    for (int n = 2; owners_.contains(keyOf(prefix, base, wholePresentation)); ++n) {
        base = withNote(own, note + QLatin1Char(' ') + QString::number(n));
    }
    owners_.insert(keyOf(prefix, base, wholePresentation), sourcePath);
    sameName << sourcePath;
    return {base, clashed};
}

// For base "talk (pptx)" and slide pictures, the name told is "talk (pptx)_Slide<n>." followed by
// the format's extension.
QString OutputClaims::clashMessage(const QString& sourcePath, const Claim& claim,
                                   bool wholePresentation, PictureFormat format) {
    const QString name =
        (wholePresentation ? claim.base : claim.base + QStringLiteral("_Slide<n>")) +
        QLatin1Char('.') + pictureExtension(format);
    return QStringLiteral(
               "\"%1\" would write the same pictures as \"%2\", converted before it in this "
               "run. Its pictures are named \"%3\" instead, so that neither replaces the other.")
        .arg(sourcePath, claim.clashed, name);
}

}  // namespace dw
