/*
 * Decides each job file's output folder and picture base name, in list order. prefixFor picks the
 * folder under the job's output rule and remembers it in previousPrefix_, which KeepPrevious
 * reuses. So folderOf calls, though they claim no name, still shape the next file's folder. name
 * then claims a base from the shared OutputClaims and, for MirrorTree, makes the folder; a problem
 * in either step becomes the file's refusal.
 */
#include "job/OutputNaming.h"

#include <QDir>
#include <QFileInfo>

#include "util/Paths.h"

namespace dw {

OutputNaming::OutputNaming(BaseNames baseNames, PictureFormat format)
    : claims_(baseNames), format_(format) {}

FileNames OutputNaming::folderOf(const JobFile& file, const JobOptions& options) {
    FileNames names;
    QString problem;
    names.prefix = prefixFor(file.path, options, &problem);
    // With a problem the prefix is empty, and the refusal keeps the file from being converted.
    if (!problem.isEmpty()) {
        names.refusal = Failure(problem);
    }
    return names;
}

FileNames OutputNaming::name(const JobFile& file, std::size_t index, const JobOptions& options,
                             bool wholePresentation) {
    FileNames names = folderOf(file, options);
    // A refused file claims no name, so it never pushes a later file onto a noted name.
    if (names.refusal) {
        return names;
    }
    if (file.storedAs) {
        // Two uploads of one name are told apart by their place in the list.
        const QString given = QStringLiteral("%1/%2").arg(index + 1).arg(file.storedAs->givenName);
        // The written base is the stored one; only the shown base is claimed, from the 1-based
        // place and the given name, such as "2/talk.pptx". That differing path keeps a second
        // upload of one name from passing for the same file listed twice, and uploads get no
        // notice.
        names.base = file.storedAs->storedBase;
        names.shownBase = claims_.claim(names.prefix, given, wholePresentation).base;
    } else {
        const OutputClaims::Claim claim = claims_.claim(names.prefix, file.path, wholePresentation);
        names.base = claim.base;
        names.shownBase = claim.base;
        // A non-empty clashed means the file was renamed; the notice names its pictures in the
        // job's format.
        if (!claim.clashed.isEmpty()) {
            names.notice = OutputClaims::clashMessage(file.path, claim, wholePresentation, format_);
        }
    }
    // The name is taken all the same: every share of a list names its pictures alike.
    if (options.output == OutputRule::MirrorTree && !file.namedOnly) {
        // Only mirrored output needs a folder made per file, and a namedOnly file gets its names
        // without one.
        if (const QString problem = madeFolder(names.prefix); !problem.isEmpty()) {
            names.refusal = Failure(problem);
        }
    }
    return names;
}

QString OutputNaming::prefixFor(const QString& path, const JobOptions& options, QString* problem) {
    const QChar sep = separator(nativePathStyle());
    switch (options.output) {
        case OutputRule::ToFolder:
            previousPrefix_ = options.folder + sep;
            break;
        case OutputRule::BesideSource:
            previousPrefix_ = folderOfPath(path) + sep;
            break;
        // The prefix stays as the last file set it; before any file it is empty, so pictures get
        // no folder.
        case OutputRule::KeepPrevious:
            break;
        case OutputRule::MirrorTree: {
            const QString relative =
                QDir(options.treeRoot).relativeFilePath(QFileInfo(path).absolutePath());
            // Example: treeRoot /in, a file in /in/a/b and folder /out give "a/b" and the prefix
            // /out/a/b/; a file in /in itself gives "." and /out/. A relative path starting with
            // ".." or an absolute one is refused, and previousPrefix_ is left as it was.
            if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative)) {
                *problem =
                    QStringLiteral("not inside the --keep-tree folder %1").arg(options.treeRoot);
                return {};
            }
            previousPrefix_ = QDir::cleanPath(QDir(options.folder).filePath(relative)) + sep;
            break;
        }
    }
    return previousPrefix_;
}

QString OutputNaming::madeFolder(const QString& prefix) {
    // mkpath also succeeds when the folder already exists, so files sharing a folder are not
    // refused.
    if (QDir().mkpath(prefix)) {
        return {};
    }
    return QStringLiteral("the folder %1 could not be made").arg(QDir::cleanPath(prefix));
}

}  // namespace dw
