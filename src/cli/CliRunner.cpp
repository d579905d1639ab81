#include "cli/CliRunner.h"

#include <unistd.h>

#include <chrono>

#include <QDir>
#include <QFileInfo>

#include "cli/ErrorStream.h"
#include "cli/InputList.h"
#include "cli/OutputFolder.h"
#include "cli/ProgressLine.h"
#include "cli/RunReport.h"
#include "cli/TerminalText.h"
#include "helpers/MachineShare.h"
#include "helpers/OfficeAppFactory.h"
#include "job/ConversionJob.h"
#include "job/OutputClaims.h"
#include "render/RenderScheduler.h"
#include "report/Failure.h"
#include "report/FailureSink.h"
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
    office.maxIdle = helpers;
    office.fontFolders = options.fontFolders;
    return makePresentationAppFactory(office);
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

// What the folder walk cannot list, one line each under the folder given.
class WalkFailures : public FailureSink {
  public:
    explicit WalkFailures(ErrorStream& err) : err_(err) {}
    void setFolder(const QString& folder) { folder_ = folder; }
    void report(const StepFailure& failure) override {
        err_.writeBlock(QStringLiteral("dapplewick-cli: %1: %2").arg(folder_, failure.description));
        ++count_;
    }
    int count() const { return count_; }

  private:
    ErrorStream& err_;
    QString folder_;
    int count_ = 0;
};

int helpersFor(const CliOptions& options) {
    return options.jobs > 0 ? options.jobs : defaultHelperCount();
}

// "dapplewick-cli: FILE: REASON", and with --verbose where it happened, also for the
// failures that only follow from an earlier one.
QStringList failureLines(const FileResult& result, bool verbose) {
    QStringList lines;
    for (const StepFailure& failure : result.failures) {
        if (failure.consequence && !verbose) {
            continue;
        }
        QString line =
            QStringLiteral("dapplewick-cli: %1: %2").arg(result.path, failure.description);
        if (verbose && !failure.location.isEmpty()) {
            line += QStringLiteral(" (%1, step %2%3)")
                        .arg(failure.procedure())
                        .arg(failure.step)
                        .arg(failure.consequence ? QStringLiteral(", a consequence") : QString());
        }
        lines << line;
    }
    return lines;
}

// "dapplewick-cli: FILE: Segoe UI drawn as DejaVu Sans; text may reflow" for a file whose
// text was drawn with a different family, and with --verbose also the line of the families
// drawn with one of the same measures. Names from the deck are shown as a terminal would.
QStringList fontLines(const FileResult& result, bool verbose) {
    QStringList lines;
    if (!result.fonts) {
        return lines;
    }
    for (const QString& notice : {substitutionNotice(*result.fonts),
                                  verbose ? compatibleNotice(*result.fonts) : QString()}) {
        if (!notice.isEmpty()) {
            lines << QStringLiteral("dapplewick-cli: %1: %2").arg(result.path, printable(notice));
        }
    }
    return lines;
}

}  // namespace

int runConversions(const CliOptions& options, ErrorStream& err, bool showProgress) {
    const QString outFolder = QDir::toNativeSeparators(
        QFileInfo(options.outFolder.isEmpty() ? QDir::currentPath() : options.outFolder)
            .absoluteFilePath());
    if (const QString problem = options.beside ? QString() : makeOutputFolder(outFolder);
        !problem.isEmpty()) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: the output folder %1 %2").arg(outFolder, problem));
        return kExitUsage;
    }
    const QString root =
        options.keepTree.isEmpty() ? QString() : QFileInfo(options.keepTree).absoluteFilePath();
    if (!root.isEmpty() && !isFolder(root)) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: the --keep-tree folder %1 does not exist").arg(root));
        return kExitUsage;
    }

    WalkFailures walkFailures(err);
    const InputList found = gatherInputs(options, walkFailures);
    if (!found.unreadable.isEmpty()) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: %1: %2").arg(options.filesFrom, found.unreadable));
        return kExitUsage;
    }
    std::unique_ptr<RunReport> report;
    if (!options.reportFile.isEmpty()) {
        QString why;
        report = RunReport::open(options.reportFile, &why);
        if (!report) {
            err.writeBlock(QStringLiteral("dapplewick-cli: %1: %2").arg(options.reportFile, why));
            return kExitUsage;
        }
    }

    // Every file's picture names are decided over the whole list, in its order, before the
    // list is cut to this share: every share names its pictures as one run would.
    ConversionParams params;
    OutputClaims claims;
    const bool whole = options.mode == SaveMode::AllSlidesOneImage;
    for (const Input& input : found.inputs) {
        JobFile file;
        file.path = input.path;
        QString problem = input.problem;
        if (problem.isEmpty()) {
            file.prefix = pictureFolder(options, outFolder, root, input.path, &problem);
        }
        if (problem.isEmpty()) {
            const OutputClaims::Claim claim = claims.claim(*file.prefix, input.path, whole);
            file.base = claim.base;
            if (!claim.clashed.isEmpty()) {
                file.notice = OutputClaims::clashMessage(input.path, claim, whole, options.format);
            }
        }
        if (options.shard && !options.shard->takes(input.given)) {
            continue;
        }
        if (problem.isEmpty() && !root.isEmpty() && !options.beside &&
            !QDir().mkpath(*file.prefix)) {
            problem = QStringLiteral("the folder %1 could not be made")
                          .arg(QDir::cleanPath(*file.prefix));
        }
        if (!problem.isEmpty()) {
            file.refusal = Failure(problem);
        }
        params.files.push_back(std::move(file));
    }
    if (params.files.empty() && !options.shard) {
        err.writeBlock(QStringLiteral("dapplewick-cli: no presentation found"));
        return walkFailures.count() > 0 ? kExitFailed : kExitOk;
    }

    applyPictureOptions(options, params);
    params.skipExisting = options.skipExisting;
    // The helpers start side by side before the first file, and a missing LibreOffice is
    // reported once, not once per file.
    params.startHelpersFirst = true;

    const int helpers = helpersFor(options);
    const std::unique_ptr<PresentationAppFactory> factory = makeFactory(options, helpers);
    RenderScheduler scheduler(*factory, RenderSchedulerOptions::withHelpers(helpers));
    ConversionJob job(std::move(params), scheduler);

    ProgressCounts counts;
    int converted = 0;
    int failed = 0;
    bool reportBroken = false;
    int currentIndex = -1;
    const Clock::time_point start = Clock::now();
    const auto progress = [&] {
        if (!showProgress) {
            return;
        }
        counts.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const int columns = terminalColumns(STDERR_FILENO);
        err.setProgressLine(progressLine(counts, columns > 0 ? columns : 80));
    };
    QObject::connect(
        &job, &ConversionJob::helpersUnavailable, &job,
        [&](const QString& description) {
            err.writeBlock(QStringLiteral("dapplewick-cli: ") + description);
        },
        Qt::DirectConnection);
    QObject::connect(
        &job, &ConversionJob::fileStarted, &job,
        [&](int index, const QString& path) {
            currentIndex = index;
            counts.current = fileNameOfPath(path);
            progress();
        },
        Qt::DirectConnection);
    QObject::connect(
        &job, &ConversionJob::filesPlanned, &job, [&](int files) { counts.filesTotal = files; },
        Qt::DirectConnection);
    QObject::connect(
        &job, &ConversionJob::fileCounted, &job,
        [&](int, int slides) {
            counts.slidesKnown += slides;
            ++counts.filesCounted;
            progress();
        },
        Qt::DirectConnection);
    QObject::connect(
        &job, &ConversionJob::slideDone, &job,
        [&](int, int, int) {
            ++counts.slidesDone;
            progress();
        },
        Qt::DirectConnection);
    QObject::connect(
        &job, &ConversionJob::fileFinished, &job,
        [&](const FileResult& result) {
            for (const QString& notice : result.notices) {
                err.writeBlock(QStringLiteral("dapplewick-cli: ") + notice);
            }
            if (!job.startFailure()) {
                for (const QString& line : failureLines(result, options.verbose)) {
                    err.writeBlock(line);
                }
            }
            for (const QString& line : fontLines(result, options.verbose)) {
                err.writeBlock(line);
            }
            if (options.verbose) {
                for (const QString& picture : result.pictures) {
                    err.writeOutputLine(picture);
                }
            }
            if (report && !report->write(result) && !reportBroken) {
                err.writeBlock(QStringLiteral("dapplewick-cli: the report could not be written"));
                reportBroken = true;
            }
            failed += result.status == FileResult::Status::Failed ? 1 : 0;
            if (result.index == currentIndex) {  // one that was converted, not decided before
                ++counts.filesDone;
                converted += result.status == FileResult::Status::Converted ? 1 : 0;
            }
            progress();
        },
        Qt::DirectConnection);
    job.run();
    if (showProgress) {
        err.setProgressLine(QString());
    }

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (showProgress && counts.filesDone > 0) {
        err.writeBlock(
            QStringLiteral("dapplewick-cli: %1 of %2 presentations converted, %3 slides in %4 s")
                .arg(converted)
                .arg(counts.filesDone)
                .arg(counts.slidesDone)
                .arg(seconds, 0, 'f', 1));
    }
    return failed + walkFailures.count() > 0 ? kExitFailed : kExitOk;
}

}  // namespace dw::cli
