#include "cli/CliRunner.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "cli/CountingAppFactory.h"
#include "cli/InputPathProblem.h"
#include "cli/TerminalDialogs.h"
#include "conversion/CombineDirection.h"
#include "conversion/ConversionContext.h"
#include "conversion/SlideExport.h"
#include "conversion/WholePresentationImage.h"
#include "conversion/presentation/OfficeAppFactory.h"
#include "filelist/FolderFiles.h"
#include "filelist/MemoryFileList.h"
#include "settings/Failure.h"
#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw::cli {

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<PresentationAppFactory> makeFactory(const CliOptions& options) {
    OfficeOptions office;
    office.openDeadline = std::chrono::seconds(options.timeoutSeconds);
    office.pump = EventPump();  // workers have no event loop to keep turning
    return makePresentationAppFactory(office);
}

// Files as the window's list would hold them: a file as given (made absolute), a folder by
// the folder walk with the pattern. Paths that are neither are reported with what they are
// and counted.
int expandPaths(const CliOptions& options, MemoryFileList& list, TerminalDialogs& dialogs,
                ErrorStream& err) {
    int missing = 0;
    for (const QString& path : options.paths) {
        const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        if (isFolder(absolute)) {
            dialogs.setCurrentFile(absolute);
            addFolderTree(absolute, patternForExtension(options.pattern), list, dialogs);
        } else if (const QString problem = inputPathProblem(absolute); problem.isEmpty()) {
            list.addToList(absolute);
        } else {
            err.writeBlock(QStringLiteral("dapplewick-cli: %1: %2").arg(path, problem));
            ++missing;
        }
    }
    return missing;
}

void convertOne(ConversionContext& context, const CliOptions& options, const QString& path,
                const QString& outFolder) {
    const QChar sep = separator(nativePathStyle());
    const QString prefix = (options.beside ? folderOfPath(path) : outFolder) + sep;
    switch (options.mode) {
        case Mode::Each:
            saveEachSlideAsImage(context, path, prefix);
            break;
        case Mode::All:
            saveAllSlidesAsOneImage(context, path, prefix);
            break;
        case Mode::First:
            saveXSlideAsImage(context, path, 1, prefix);
            break;
        case Mode::Second:
            saveXSlideAsImage(context, path, 2, prefix);
            break;
        case Mode::X:
            saveXSlideAsImage(context, path, options.slide, prefix);
            break;
    }
}

}  // namespace

int runConversions(const CliOptions& options, ErrorStream& err, bool showProgress) {
    const QString outFolder = QDir::toNativeSeparators(
        QFileInfo(options.outFolder.isEmpty() ? QDir::currentPath() : options.outFolder)
            .absoluteFilePath());
    if (!options.beside && !isFolder(outFolder)) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: the output folder %1 does not exist").arg(outFolder));
        return kExitUsage;
    }

    TerminalDialogs expandDialogs(err);
    MemoryFileList list;
    const int missing = expandPaths(options, list, expandDialogs, err);
    const int total = list.listCount();
    if (total == 0) {
        err.writeBlock(QStringLiteral("dapplewick-cli: no presentation found"));
        return missing + expandDialogs.failures() > 0 ? kExitFailed : kExitOk;
    }

    // One factory per worker; the first one also proves the presentation application starts,
    // so a missing LibreOffice is reported once, not once per file.
    const int jobs = std::min(
        options.jobs > 0 ? options.jobs
                         : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())),
        total);
    std::vector<std::unique_ptr<PresentationAppFactory>> factories;
    factories.push_back(makeFactory(options));
    try {
        factories.front()->create(kPresentationClassName)->quit();
    } catch (const Failure& failure) {
        err.writeBlock(QStringLiteral("dapplewick-cli: ") + failure.description());
        return kExitFailed;
    }
    for (int i = 1; i < jobs; ++i) {
        factories.push_back(makeFactory(options));
    }

    combineDirection() = options.direction;
    std::atomic<int> next{1};
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    std::atomic<long> slides{0};
    const Clock::time_point start = Clock::now();
    auto progress = [&](const QString& current) {
        if (!showProgress) {
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double rate = seconds > 0 ? static_cast<double>(slides.load()) / seconds : 0.0;
        err.setProgressLine(QStringLiteral("[%1/%2] %3 slides/s  %4")
                                .arg(done.load())
                                .arg(total)
                                .arg(rate, 0, 'f', 1)
                                .arg(fileNameOfPath(current)));
    };

    auto worker = [&](PresentationAppFactory& factory) {
        QString path;
        CountingAppFactory counting(factory, slides, [&] { progress(path); });
        TerminalDialogs dialogs(err);
        ConversionContext context{dialogs, counting, [&] { return options.quality; }, {}};
        for (int index = next++; index <= total; index = next++) {
            path = list.listPathAt(index);
            progress(path);
            dialogs.setCurrentFile(path);
            dialogs.resetFailures();
            convertOne(context, options, path, outFolder);
            if (dialogs.failures() > 0) {
                ++failed;
            }
            ++done;
            progress(path);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < jobs; ++i) {
        threads.emplace_back(worker, std::ref(*factories[static_cast<size_t>(i)]));
    }
    worker(*factories.front());
    for (std::thread& t : threads) {
        t.join();
    }
    if (showProgress) {
        err.setProgressLine(QString());
    }
    factories.clear();

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (showProgress) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: %1 of %2 presentations converted, %3 slides in %4 s")
                .arg(total - failed.load())
                .arg(total)
                .arg(slides.load())
                .arg(seconds, 0, 'f', 1));
    }
    return failed.load() + missing + expandDialogs.failures() > 0 ? kExitFailed : kExitOk;
}

}  // namespace dw::cli
