#include "conversion/FinishedOutputs.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "conversion/OutputNames.h"
#include "conversion/PictureMark.h"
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

bool FinishedOutputs::finished(const QString& source, const QString& prefix, const QString& base,
                               QStringList* outputs) {
    const QDateTime sourceTime = QFileInfo(source).lastModified();
    const auto fresh = [&](const QString& name) {
        const QFileInfo picture(name);
        return picture.isFile() && picture.lastModified() >= sourceTime;
    };
    QStringList names;
    if (choice_.kind == SlideChoice::Kind::Every) {
        // The mark of one picture says which others belong with it.
        QString marked;
        if (choice_.stitched) {
            marked = combinedPictureName(prefix, base, format_);
        } else {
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
        const auto comment = marked.isEmpty() ? std::nullopt : readPictureComment(marked);
        const auto mark = comment ? PictureMark::parse(*comment) : std::nullopt;
        if (!mark || mark->stitched != choice_.stitched || !markMatches(*mark, choice_)) {
            return false;
        }
        if (mark->stitched) {
            names << marked;
        } else {
            for (const int n : mark->slides) {
                names << slidePictureName(prefix, base, static_cast<qint16>(n), format_);
            }
        }
    } else {
        names << slidePictureName(prefix, base, choice_.slide, format_);
    }
    if (names.isEmpty() || !std::all_of(names.begin(), names.end(), fresh)) {
        return false;
    }
    *outputs = names;
    return true;
}

}  // namespace dw
