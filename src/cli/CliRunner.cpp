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

// What the folder walk cannot list, one line each under the folder given.
class WalkFailures : public FailureSink {
  public:
    explicit WalkFailures(ErrorStream& err) : err_(err) {}
    void setFolder(const QString& folder) { folder_ = folder; }
    void report(const StepFailure& failure) override {
        err_.writeLine(QStringLiteral("dapplewick-cli: %1: %2").arg(folder_, failure.description));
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

// "dapplewick-cli: FILE: REASON", and with --verbose where it happened and what a library
// said of it, also for the failures that only follow from an earlier one.
QStringList failureLines(const FileResult& result, bool verbose) {
    QStringList lines;
    for (const StepFailure& failure : result.failures) {
        if (failure.consequence && !verbose) {
            continue;
        }
        QString line =
            QStringLiteral("dapplewick-cli: %1: %2").arg(result.path, failure.description);
        QStringList more;
        if (verbose && !failure.location.isEmpty()) {
            more << QStringLiteral("%1, step %2%3")
                        .arg(failure.procedure())
                        .arg(failure.step)
                        .arg(failure.consequence ? QStringLiteral(", a consequence") : QString());
        }
        if (verbose && !failure.detail.isEmpty()) {
            more << QStringLiteral("detail: %1").arg(failure.detail);
        }
        if (!more.isEmpty()) {
            line += QStringLiteral(" (%1)").arg(more.join(QStringLiteral("; ")));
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

// Where the pictures go: the output folder (made when missing), its copy of the --keep-tree
// folder's tree, or beside each presentation.
JobOptions outputOptions(const CliOptions& options, const QString& outFolder,
                         const QString& treeRoot) {
    JobOptions output;
    output.folder = outFolder;
    output.treeRoot = treeRoot;
    output.output = options.beside       ? OutputRule::BesideSource
                    : treeRoot.isEmpty() ? OutputRule::ToFolder
                                         : OutputRule::MirrorTree;
    return output;
}

// One run of the command line: its checks, the job over the files it names, and what the
// user is told as the job goes.
class CliRun {
  public:
    CliRun(const CliOptions& options, ErrorStream& err, bool showProgress)
        : options_(options), err_(err), showProgress_(showProgress), walkFailures_(err) {}

    int run();

  private:
    // The steps of run(), in order; each check returns the exit status when it ends the run.
    std::optional<int> checkFolders();
    std::optional<int> gatherFiles();
    std::optional<int> openReport();
    ConversionParams jobParams() const;
    void follow(ConversionJob& job);
    void finished(const ConversionJob& job, const FileResult& result);
    void showProgress();
    void showSummary() const;

    const CliOptions& options_;
    ErrorStream& err_;
    const bool showProgress_;
    WalkFailures walkFailures_;
    QString outFolder_;
    QString treeRoot_;
    InputList found_;
    std::unique_ptr<RunReport> report_;
    bool reportBroken_ = false;
    ProgressCounts counts_;
    int converted_ = 0;
    int failed_ = 0;
    Clock::time_point start_ = Clock::now();
};

int CliRun::run() {
    for (const auto& check : {&CliRun::checkFolders, &CliRun::gatherFiles, &CliRun::openReport}) {
        if (const std::optional<int> status = (this->*check)()) {
            return *status;
        }
    }
    const int helpers = helpersFor(options_);
    const std::unique_ptr<PresentationAppFactory> factory = makeFactory(options_, helpers);
    RenderScheduler scheduler(*factory, RenderSchedulerOptions::withHelpers(helpers));
    ConversionJob job(jobParams(), scheduler);
    follow(job);
    job.run();
    if (showProgress_) {
        err_.setProgressLine(QString());
    }
    showSummary();
    return failed_ + walkFailures_.count() > 0 ? kExitFailed : kExitOk;
}

std::optional<int> CliRun::checkFolders() {
    outFolder_ = QDir::toNativeSeparators(
        QFileInfo(options_.outFolder.isEmpty() ? QDir::currentPath() : options_.outFolder)
            .absoluteFilePath());
    if (const QString problem = options_.beside ? QString() : makeOutputFolder(outFolder_);
        !problem.isEmpty()) {
        err_.writeLine(
            QStringLiteral("dapplewick-cli: the output folder %1 %2").arg(outFolder_, problem));
        return kExitUsage;
    }
    treeRoot_ =
        options_.keepTree.isEmpty() ? QString() : QFileInfo(options_.keepTree).absoluteFilePath();
    if (!treeRoot_.isEmpty() && !isFolder(treeRoot_)) {
        err_.writeLine(QStringLiteral("dapplewick-cli: the --keep-tree folder %1 does not exist")
                           .arg(treeRoot_));
        return kExitUsage;
    }
    return std::nullopt;
}

std::optional<int> CliRun::gatherFiles() {
    found_ = gatherInputs(options_, walkFailures_);
    if (!found_.unreadable.isEmpty()) {
        err_.writeLine(
            QStringLiteral("dapplewick-cli: %1: %2").arg(options_.filesFrom, found_.unreadable));
        return kExitUsage;
    }
    if (found_.inputs.empty() && !options_.shard) {
        err_.writeLine(QStringLiteral("dapplewick-cli: no presentation found"));
        return walkFailures_.count() > 0 ? kExitFailed : kExitOk;
    }
    return std::nullopt;
}

std::optional<int> CliRun::openReport() {
    if (!options_.reportFile.isEmpty()) {
        QString why;
        report_ = RunReport::open(options_.reportFile, &why);
        if (!report_) {
            err_.writeLine(QStringLiteral("dapplewick-cli: %1: %2").arg(options_.reportFile, why));
            return kExitUsage;
        }
    }
    return std::nullopt;
}

// The whole list goes to the job, files of other shares only to be named: every share names
// its pictures as one run over the whole list would.
ConversionParams CliRun::jobParams() const {
    ConversionParams params;
    for (const Input& input : found_.inputs) {
        JobFile file;
        file.path = input.path;
        file.namedOnly = options_.shard && !options_.shard->takes(input.given);
        if (!input.problem.isEmpty()) {
            file.refusal = Failure(input.problem, FailureKind::Unreadable);
        }
        params.files.push_back(std::move(file));
    }
    params.options = outputOptions(options_, outFolder_, treeRoot_);
    applyPictureOptions(options_, params);
    params.baseNames = BaseNames::Visible;
    params.skipExisting = options_.skipExisting;
    // The helpers start side by side before the first file, and a missing LibreOffice is
    // reported once, not once per file.
    params.startHelpersFirst = true;
    return params;
}

void CliRun::follow(ConversionJob& job) {
    const auto on = [&job](auto signal, auto slot) {
        QObject::connect(&job, signal, &job, slot, Qt::DirectConnection);
    };
    on(&ConversionJob::helpersUnavailable, [this](const QString& description) {
        err_.writeLine(QStringLiteral("dapplewick-cli: ") + description);
    });
    on(&ConversionJob::filesPlanned, [this](int files) { counts_.filesTotal = files; });
    on(&ConversionJob::fileStarted, [this](int, const QString& path) {
        counts_.current = fileNameOfPath(path);
        showProgress();
    });
    on(&ConversionJob::fileCounted, [this](int, int slides) {
        counts_.slidesKnown += slides;
        ++counts_.filesCounted;
        showProgress();
    });
    on(&ConversionJob::slideDone, [this](int, int, int) {
        ++counts_.slidesDone;
        showProgress();
    });
    on(&ConversionJob::fileFinished,
       [this, &job](const FileResult& result) { finished(job, result); });
}

void CliRun::finished(const ConversionJob& job, const FileResult& result) {
    for (const QString& notice : result.notices) {
        err_.writeLine(QStringLiteral("dapplewick-cli: ") + notice);
    }
    if (!job.startFailure()) {
        for (const QString& line : failureLines(result, options_.verbose)) {
            err_.writeLine(line);
        }
    }
    for (const QString& line : fontLines(result, options_.verbose)) {
        err_.writeLine(line);
    }
    if (options_.verbose) {
        for (const QString& picture : result.pictures) {
            err_.writeOutputLine(picture);
        }
    }
    if (report_ && !report_->write(result) && !reportBroken_) {
        err_.writeLine(QStringLiteral("dapplewick-cli: the report could not be written"));
        reportBroken_ = true;
    }
    failed_ += result.status == FileResult::Status::Failed ? 1 : 0;
    if (!result.decidedBefore) {
        ++counts_.filesDone;
        converted_ += result.status == FileResult::Status::Converted ? 1 : 0;
    }
    showProgress();
}

void CliRun::showProgress() {
    if (!showProgress_) {
        return;
    }
    counts_.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    const int columns = terminalColumns(STDERR_FILENO);
    err_.setProgressLine(progressLine(counts_, columns > 0 ? columns : 80));
}

void CliRun::showSummary() const {
    if (!showProgress_ || counts_.filesDone == 0) {
        return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    err_.writeLine(
        QStringLiteral("dapplewick-cli: %1 of %2 presentations converted, %3 slides in %4 s")
            .arg(converted_)
            .arg(counts_.filesDone)
            .arg(counts_.slidesDone)
            .arg(seconds, 0, 'f', 1));
}

}  // namespace

int runConversions(const CliOptions& options, ErrorStream& err, bool showProgress) {
    return CliRun(options, err, showProgress).run();
}

}  // namespace dw::cli
