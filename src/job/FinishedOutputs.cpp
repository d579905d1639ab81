#include "job/FinishedOutputs.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "job/OutputNames.h"
#include "pictures/PictureMark.h"
#include "util/Paths.h"

namespace dw {

namespace {

// Whether the slides a mark names are what this run would write of a presentation of that
// many slides: with --skip-hidden the hidden ones may be missing from it.
bool markMatches(const PictureMark& mark, const SlideChoice& choice) {
    // Which slides are hidden is not known here: every one counts as shown.
    const std::vector<qint32> wanted = choice.chosenOf(mark.count, {});
    if (choice.skipHidden) {
        return std::includes(wanted.begin(), wanted.end(), mark.slides.begin(), mark.slides.end());
    }
    return mark.slides == wanted;
}

}  // namespace

const QSet<QString>& FinishedOutputs::namesIn(const QString& folder) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        it = listings_.insert(folder, QSet<QString>(names.begin(), names.end()));
    }
    return *it;
}

std::optional<PictureMark> FinishedOutputs::markOf(const QString& picture) {
    const auto comment = picture.isEmpty() ? std::nullopt : readPictureComment(picture);
    return comment ? PictureMark::parse(*comment) : std::nullopt;
}

bool FinishedOutputs::finished(const QString& source, const QString& prefix, const QString& base,
                               QStringList* outputs) {
    QString marked;
    if (choice_.kind == SlideChoice::Kind::One) {
        marked = slidePictureName(prefix, base, choice_.slide, format_);
    } else if (choice_.stitched) {
        marked = combinedPictureName(prefix, base, format_);
    } else {
        // The mark of one picture says which others belong with it.
        const QString stem = fileNameOfPath(slideFileStem(prefix, base, 1));
        const QRegularExpression slidePicture(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(stem.chopped(1)) + QStringLiteral("[0-9]+\\.") +
            QRegularExpression::escape(pictureExtension(format_))));
        const QString folder = QFileInfo(slidePictureName(prefix, base, 1, format_)).path();
        for (const QString& name : namesIn(folder)) {
            if (slidePicture.match(name).hasMatch()) {
                marked = QDir(folder).filePath(name);
                break;
            }
        }
    }
    const std::optional<PictureMark> mark = markOf(marked);
    if (!mark || !mark->deck.known() || mark->stitched != choice_.stitched) {
        return false;
    }
    QStringList names;
    if (choice_.kind == SlideChoice::Kind::One) {
        if (mark->slides != std::vector<int>{choice_.slide}) {
            return false;
        }
        names << marked;
    } else if (!markMatches(*mark, choice_)) {
        return false;
    } else if (mark->stitched) {
        names << marked;
    } else {
        for (const int n : mark->slides) {
            names << slidePictureName(prefix, base, static_cast<qint16>(n), format_);
        }
    }
    // Every picture there, each of the same conversion, and the deck the one it was made from:
    // its size first, read only when that matches.
    const auto sameConversion = [&](const QString& name) {
        return QFileInfo(name).isFile() && (name == marked || markOf(name) == mark);
    };
    if (names.isEmpty() || !std::all_of(names.begin(), names.end(), sameConversion) ||
        QFileInfo(source).size() != mark->deck.bytes ||
        DeckIdentity::ofFile(source) != mark->deck) {
        return false;
    }
    *outputs = names;
    return true;
}

}  // namespace dw
