#include "cli/CliRunner.h"

#include <chrono>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "cli/InputPathProblem.h"
#include "cli/TerminalDialogs.h"
#include "conversion/CombineDirection.h"
#include "conversion/ConversionContext.h"
#include "conversion/OutputClaims.h"
#include "conversion/SlideExport.h"
#include "conversion/WholePresentationImage.h"
#include "conversion/presentation/HelperPresentationApp.h"
#include "conversion/presentation/OfficeAppFactory.h"
#include "conversion/render/RenderScheduler.h"
#include "conversion/render/ScheduledApps.h"
#include "filelist/FolderFiles.h"
#include "filelist/MemoryFileList.h"
#include "settings/Failure.h"
#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw::cli {

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<PresentationAppFactory> makeFactory(const CliOptions& options, int helpers) {
    OfficeOptions office;
    // The deadline holds for every request: opening a file and rendering a slide alike.
    office.openDeadline = std::chrono::seconds(options.timeoutSeconds);
    office.renderDeadline = office.openDeadline;
    office.pump = EventPump();  // there is no event loop to keep turning
    office.maxIdle = helpers;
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
                const QString& outFolder, OutputClaims& claims) {
    const QChar sep = separator(nativePathStyle());
    const QString prefix = (options.beside ? folderOfPath(path) : outFolder) + sep;
    const bool whole = options.mode == Mode::All;
    const OutputClaims::Claim claim = claims.claim(prefix, path, whole);
    context.outputBase.reset();
    if (!claim.clashed.isEmpty()) {
        context.outputBase = claim.base;
        context.dialogs.message(QStringLiteral("dapplewick-cli: ") +
                                OutputClaims::clashMessage(path, claim, whole));
    }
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

SlideChoice choiceFor(const CliOptions& options) {
    switch (options.mode) {
        case Mode::Each:
            return SlideChoice::every();
        case Mode::All:
            return SlideChoice::stitch(options.direction == 1);
        case Mode::First:
            return SlideChoice::one(1);
        case Mode::Second:
            return SlideChoice::one(2);
        case Mode::X:
            break;
    }
    return SlideChoice::one(options.slide);
}

int helpersFor(const CliOptions& options) {
    return options.jobs > 0 ? options.jobs : std::max(1, QThread::idealThreadCount());
}

}  // namespace

QString describePresentationHelper(const CliOptions& options) {
    const std::unique_ptr<PresentationAppFactory> factory =
        makeFactory(options, helpersFor(options));
    try {
        const std::unique_ptr<PresentationApp> app = factory->create(kPresentationClassName);
        QString text = QStringLiteral("presentation helper: %1\n").arg(app->defaultProperty());
        if (auto* helper = dynamic_cast<HelperPresentationApp*>(app.get())) {
            for (const auto& [key, value] : helper->helperFacts())
                text += QStringLiteral("  %1: %2\n").arg(key, value);
        }
        app->quit();
        return text;
    } catch (const Failure& failure) {
        return QStringLiteral("presentation helper: not available (%1)\n")
            .arg(failure.description());
    }
}

int runConversions(const CliOptions& options, ErrorStream& err, bool showProgress) {
    const QString outFolder = QDir::toNativeSeparators(
        QFileInfo(options.outFolder.isEmpty() ? QDir::currentPath() : options.outFolder)
            .absoluteFilePath());
    if (!options.beside && !isFolder(outFolder)) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: the output folder %1 does not exist").arg(outFolder));
        return kExitUsage;
    }

    TerminalDialogs dialogs(err);
    MemoryFileList list;
    const int missing = expandPaths(options, list, dialogs, err);
    const int total = list.listCount();
    if (total == 0) {
        err.writeBlock(QStringLiteral("dapplewick-cli: no presentation found"));
        return missing + dialogs.failures() > 0 ? kExitFailed : kExitOk;
    }
    const int listingFailures = dialogs.failures();

    const int helpers = helpersFor(options);
    const std::unique_ptr<PresentationAppFactory> factory = makeFactory(options, helpers);
    // Prove the presentation application starts, so a missing LibreOffice is reported once,
    // not once per file. The helper it starts stays warm for the run.
    try {
        factory->create(kPresentationClassName)->quit();
    } catch (const Failure& failure) {
        err.writeBlock(QStringLiteral("dapplewick-cli: ") + failure.description());
        return kExitFailed;
    }

    combineDirection() = options.direction;
    RenderScheduler scheduler(*factory, RenderSchedulerOptions::withHelpers(helpers));
    int done = 0;
    int failed = 0;
    long slides = 0;
    QString current;
    const Clock::time_point start = Clock::now();
    auto progress = [&] {
        if (!showProgress) {
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double rate = seconds > 0 ? static_cast<double>(slides) / seconds : 0.0;
        err.setProgressLine(QStringLiteral("[%1/%2] %3 slides/s  %4")
                                .arg(done)
                                .arg(total)
                                .arg(rate, 0, 'f', 1)
                                .arg(fileNameOfPath(current)));
    };
    ScheduledApps apps(scheduler, RenderScheduler::Pump(), [&] {
        ++slides;
        progress();
    });

    // The helpers render ahead on every file; the files are converted, and their reports
    // written, one after the other in list order.
    const SlideChoice choice = choiceFor(options);
    for (int index = 1; index <= total; ++index) {
        apps.plan(list.listPathAt(index), choice);
    }
    ConversionContext context{dialogs, apps, [&] { return options.quality; }, {}, {}};
    OutputClaims claims;
    for (int index = 1; index <= total; ++index) {
        current = list.listPathAt(index);
        progress();
        dialogs.setCurrentFile(current);
        dialogs.resetFailures();
        apps.expect(current, choice);
        convertOne(context, options, current, outFolder, claims);
        if (dialogs.failures() > 0) {
            ++failed;
        }
        ++done;
        progress();
    }
    if (showProgress) {
        err.setProgressLine(QString());
    }

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (showProgress) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: %1 of %2 presentations converted, %3 slides in %4 s")
                .arg(total - failed)
                .arg(total)
                .arg(slides)
                .arg(seconds, 0, 'f', 1));
    }
    return failed + missing + listingFailures > 0 ? kExitFailed : kExitOk;
}

}  // namespace dw::cli
