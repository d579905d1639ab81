/*
 * Turns the command line's paths, followed by the --files-from list, into Input entries in that
 * order. A folder is walked with addFolderTree. The files it lists come first, then the files the
 * walk reported with a problem, each given as the folder as typed plus its path below it. Any
 * other path is checked with inputPathProblem and kept even when it fails, so its problem can be
 * reported.
 */
#include "cli/InputList.h"

#include <QDir>
#include <QFileInfo>

#include "cli/CliOptions.h"
#include "cli/InputPathProblem.h"
#include "cli/PathListFile.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderLister.h"
#include "filelist/MemoryFileList.h"
#include "util/FileTests.h"
#include "util/PresentationTypes.h"

namespace dw::cli {

InputList gatherInputs(const CliOptions& options, FailureSink& walkFailures) {
    InputList result;
    QStringList paths = options.paths;
    if (!options.filesFrom.isEmpty()) {
        QString why;
        const std::optional<QStringList> listed =
            readPathList(options.filesFrom, options.nulSeparated, &why);
        // An unreadable list ends the gathering at once: no path is listed, not even those given
        // directly.
        if (!listed) {
            result.unreadable = why;
            return result;
        }
        paths += *listed;
    }
    for (const QString& path : paths) {
        const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        if (isFolder(absolute)) {
            // Without a pattern, every file of a type the program reads.
            const auto wanted = [&](const QString& file) {
                // A pattern widens the choice: every file the walk matches is taken, whatever its
                // extension.
                return !options.pattern.isEmpty() || !presentationExtensionOf(file).isEmpty();
            };
            MemoryFileList found;
            std::vector<Input> unnamed;  // found but not to be opened by the name it has here
            addFolderTree(absolute,
                          patternForExtension(options.pattern.isEmpty() ? QStringLiteral("*")
                                                                        : options.pattern),
                          found, walkFailures, defaultFolderLister(),
                          [&](const QString& file, const QString& problem) {
                              if (wanted(file)) {
                                  unnamed.push_back({file, file, problem});
                              }
                          });
            const QDir folder(absolute);
            QString givenFolder = path;
            // Trailing slashes are dropped so that "talks/" gives "talks/a.pptx", not
            // "talks//a.pptx"; a lone "/" is kept.
            while (givenFolder.size() > 1 && givenFolder.endsWith(QLatin1Char('/'))) {
                givenFolder.chop(1);
            }
            // The found list is 1-based.
            for (int i = 1; i <= found.listCount(); ++i) {
                const QString file = found.listPathAt(i);
                if (!wanted(file)) {
                    continue;
                }
                result.inputs.push_back(
                    {file, givenFolder + QLatin1Char('/') + folder.relativeFilePath(file), {}});
            }
            for (Input& input : unnamed) {
                input.given = givenFolder + QLatin1Char('/') + folder.relativeFilePath(input.path);
                result.inputs.push_back(std::move(input));
            }
        } else {
            const QString problem = inputPathProblem(absolute);
            // A usable path is stored absolute; one with a problem keeps the text as given in both
            // fields.
            result.inputs.push_back({problem.isEmpty() ? absolute : path, path, problem});
        }
    }
    return result;
}

}  // namespace dw::cli
