#include "cli/CliRunner.h"

#include <chrono>

#include <QDir>
#include <QFileInfo>

#include "cli/FinishedOutputs.h"
#include "cli/InputList.h"
#include "cli/RunReport.h"
#include "cli/TerminalDialogs.h"
#include "conversion/CombineDirection.h"
#include "conversion/ConversionContext.h"
#include "conversion/OutputClaims.h"
#include "conversion/SlideExport.h"
#include "conversion/WholePresentationImage.h"
#include "conversion/presentation/HelperPresentationApp.h"
#include "conversion/presentation/MachineShare.h"
#include "conversion/presentation/OfficeAppFactory.h"
#include "conversion/render/RenderScheduler.h"
#include "conversion/render/ScheduledApps.h"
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

// One presentation of the run, as decided before anything is converted.
struct PlannedFile {
    QString path;
    QString prefix;  // the output folder and separator
    OutputClaims::Claim claim;
    QString problem;  // why it cannot be converted, reported for it
};

void dispatch(ConversionContext& context, const CliOptions& options, const PlannedFile& file) {
    switch (options.mode) {
        case Mode::Each:
            saveEachSlideAsImage(context, file.path, file.prefix);
            break;
        case Mode::All:
            saveAllSlidesAsOneImage(context, file.path, file.prefix);
            break;
        case Mode::First:
            saveXSlideAsImage(context, file.path, 1, file.prefix);
            break;
        case Mode::Second:
            saveXSlideAsImage(context, file.path, 2, file.prefix);
            break;
        case Mode::X:
            saveXSlideAsImage(context, file.path, options.slide, file.prefix);
            break;
    }
}

// The folder the pictures of path go into: beside it, the output folder, or with --keep-tree
// the output folder's copy of path's folder below ROOT (made below, for the files of
// this share only). Empty, with the reason, when there is none.
QString pictureFolder(const CliOptions& options, const QString& outFolder, const QString& root,
                      const QString& path, QString* problem) {
    if (options.beside) {
        return folderOfPath(path);
    }
    if (root.isEmpty()) {
        return outFolder + separator(nativePathStyle());
    }
    const QString relative = QDir(root).relativeFilePath(QFileInfo(path).absolutePath());
    if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative)) {
        *problem = QStringLiteral("not inside the --keep-tree folder %1").arg(root);
        return {};
    }
    return QDir::cleanPath(QDir(outFolder).filePath(relative)) + separator(nativePathStyle());
}

// The machine-readable report, when asked for: written as each file ends.
class Recorder {
  public:
    Recorder(const CliOptions& options, ErrorStream& err) {
        if (options.reportFile.isEmpty()) {
            return;
        }
        QString why;
        report_ = RunReport::open(options.reportFile, &why);
        if (!report_) {
            err.writeBlock(QStringLiteral("dapplewick-cli: %1: %2").arg(options.reportFile, why));
            broken_ = true;
        }
    }
    bool broken() const { return broken_; }
    void write(const FileRecord& record, ErrorStream& err) {
        if (report_ && !report_->write(record) && !broken_) {
            err.writeBlock(QStringLiteral("dapplewick-cli: the report could not be written"));
            broken_ = true;
        }
    }

  private:
    std::unique_ptr<RunReport> report_;
    bool broken_ = false;
};

int helpersFor(const CliOptions& options) {
    return options.jobs > 0 ? options.jobs : defaultHelperCount();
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
    const QString root =
        options.keepTree.isEmpty() ? QString() : QFileInfo(options.keepTree).absoluteFilePath();
    if (!root.isEmpty() && !isFolder(root)) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: the --keep-tree folder %1 does not exist").arg(root));
        return kExitUsage;
    }

    TerminalDialogs dialogs(err);
    const InputList found = gatherInputs(options, dialogs, err);
    if (found.unreadable) {
        return kExitUsage;
    }
    const int listingFailures = dialogs.failures();
    Recorder recorder(options, err);
    if (recorder.broken()) {
        return kExitUsage;
    }

    // Every file's picture names are decided over the whole list, in its order, before the
    // list is cut to this share: every share names its pictures as one run would.
    std::vector<PlannedFile> files;
    OutputClaims claims;
    const bool whole = options.mode == Mode::All;
    for (const Input& input : found.inputs) {
        PlannedFile file{input.path, {}, {}, {}};
        file.prefix = pictureFolder(options, outFolder, root, input.path, &file.problem);
        if (file.problem.isEmpty()) {
            file.claim = claims.claim(file.prefix, input.path, whole);
        }
        if (!options.shard || options.shard->takes(input.given)) {
            if (file.problem.isEmpty() && !root.isEmpty() && !options.beside &&
                !QDir().mkpath(file.prefix)) {
                file.problem = QStringLiteral("the folder %1 could not be made")
                                   .arg(QDir::cleanPath(file.prefix));
            }
            files.push_back(std::move(file));
        }
    }
    const int total = static_cast<int>(files.size());
    if (total == 0 && !options.shard) {
        err.writeBlock(QStringLiteral("dapplewick-cli: no presentation found"));
        return found.problems + listingFailures > 0 ? kExitFailed : kExitOk;
    }

    // What an earlier run finished is left out before any helper is started.
    int failed = 0;
    std::vector<const PlannedFile*> toConvert;
    FinishedOutputs finished(slideChoiceOf(options), options.format);
    for (const PlannedFile& file : files) {
        QStringList outputs;
        if (!file.problem.isEmpty()) {
            err.writeBlock(QStringLiteral("dapplewick-cli: %1: %2").arg(file.path, file.problem));
            recorder.write({file.path, FileRecord::Status::Failed, 0, {}, 0, {file.problem}}, err);
            ++failed;
        } else if (options.skipExisting &&
                   finished.finished(file.path, file.prefix, file.claim.base, &outputs)) {
            recorder.write({file.path,
                            FileRecord::Status::Skipped,
                            static_cast<int>(whole ? 0 : outputs.size()),
                            outputs,
                            0,
                            {}},
                           err);
        } else {
            toConvert.push_back(&file);
        }
    }
    if (toConvert.empty()) {
        return failed + found.problems + listingFailures > 0 ? kExitFailed : kExitOk;
    }

    const int helpers = helpersFor(options);
    const std::unique_ptr<PresentationAppFactory> factory = makeFactory(options, helpers);
    RenderScheduler scheduler(*factory, RenderSchedulerOptions::withHelpers(helpers));
    // The helpers start side by side before the first file, and a missing LibreOffice is
    // reported once, not once per file.
    if (const std::optional<Failure> failure =
            scheduler.warmUp(static_cast<int>(toConvert.size()))) {
        err.writeBlock(QStringLiteral("dapplewick-cli: ") + failure->description());
        return kExitFailed;
    }
    combineDirection() = options.direction;
    int done = 0;
    int converted = 0;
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
                                .arg(toConvert.size())
                                .arg(rate, 0, 'f', 1)
                                .arg(fileNameOfPath(current)));
    };
    int slidesOfFile = 0;
    ScheduledApps apps(scheduler, RenderScheduler::Pump(), [&] {
        ++slides;
        ++slidesOfFile;
        progress();
    });

    // The helpers render ahead on every file; the files are converted, and their reports
    // written, one after the other in list order.
    const SlideChoice choice = slideChoiceOf(options);
    for (const PlannedFile* file : toConvert) {
        apps.plan(file->path, choice);
    }
    ConversionContext context{dialogs, apps, [&] { return options.quality; }};
    context.format = options.format;
    QStringList written;
    context.written = [&](const QString& name) { written << name; };
    for (const PlannedFile* file : toConvert) {
        current = file->path;
        progress();
        dialogs.setCurrentFile(current);
        dialogs.resetFailures();
        written.clear();
        slidesOfFile = 0;
        const Clock::time_point fileStart = Clock::now();
        context.outputBase.reset();
        if (!file->claim.clashed.isEmpty()) {
            context.outputBase = file->claim.base;
            dialogs.message(
                QStringLiteral("dapplewick-cli: ") +
                OutputClaims::clashMessage(file->path, file->claim, whole, options.format));
        }
        apps.expect(file->path, choice);
        dispatch(context, options, *file);
        const bool ok = dialogs.failures() == 0;
        failed += ok ? 0 : 1;
        converted += ok ? 1 : 0;
        recorder.write(
            {file->path, ok ? FileRecord::Status::Converted : FileRecord::Status::Failed,
             whole ? (written.isEmpty() ? 0 : slidesOfFile) : static_cast<int>(written.size()),
             written, std::chrono::duration<double>(Clock::now() - fileStart).count(),
             dialogs.reports()},
            err);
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
                .arg(converted)
                .arg(toConvert.size())
                .arg(slides)
                .arg(seconds, 0, 'f', 1));
    }
    return failed + found.problems + listingFailures > 0 ? kExitFailed : kExitOk;
}

}  // namespace dw::cli
