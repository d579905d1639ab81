// dapplewick-cli: the batch front end over the conversion engine.
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>

#include "cli/CliOptions.h"
#include "cli/CliRunner.h"
#include "cli/ErrorStream.h"
#include "cli/VersionReport.h"
#include "helpers/ProgramEnd.h"
#include "util/DescriptorLimit.h"

int main(int argc, char** argv) {
    // Interrupted, the command line leaves no helper, profile or half-written picture behind
    // and ends with 128 + the signal's number; its progress line is cleared first. The stream
    // is never destroyed: a signal may still come while the program returns from here.
    static auto* const stream = new dw::cli::ErrorStream;
    dw::cli::ErrorStream& err = *stream;
    dw::endProgramOnSignals([&err] { err.close(); });
    dw::raiseDescriptorLimit();

    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    const dw::cli::ParseResult parsed = dw::cli::parseArguments(arguments);
    if (!parsed.options) {
        err.writeBlock(QStringLiteral("dapplewick-cli: ") + parsed.error +
                       QStringLiteral("\nTry 'dapplewick-cli --help' for more information."));
        return dw::cli::kExitUsage;
    }
    const dw::cli::CliOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(dw::cli::usageText().toLocal8Bit().constData(), stdout);
        return dw::cli::kExitOk;
    }
    if (options.version) {
        const dw::cli::VersionReport report =
            dw::cli::versionReport(options, QStringLiteral(DW_VERSION));
        std::fputs(report.text.toLocal8Bit().constData(), stdout);
        return report.exitStatus;
    }
    const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO) != 0;
    return dw::cli::runConversions(options, err, showProgress);
}
