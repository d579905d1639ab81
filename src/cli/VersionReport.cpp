#include "cli/VersionReport.h"

#include <algorithm>
#include <chrono>

#include "cli/CliOptions.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/LibreOfficeLocation.h"
#include "helpers/LibreOfficeVersion.h"
#include "helpers/MachineShare.h"
#include "helpers/OfficeAppFactory.h"
#include "helpers/OfficeOptions.h"
#include "report/Failure.h"

namespace dw::cli {

namespace {

// The presentation helper, started as a run with these options would start it.
QString describeHelper(const CliOptions& options, bool* available) {
    OfficeOptions office;
    office.openDeadline = std::chrono::seconds(options.timeoutSeconds);
    office.renderDeadline = office.openDeadline;
    office.maxIdle = options.jobs > 0 ? options.jobs : defaultHelperCount();
    const std::unique_ptr<PresentationAppFactory> factory = makePresentationAppFactory(office);
    try {
        const std::unique_ptr<PresentationApp> app = factory->create(kPresentationClassName);
        QString text = QStringLiteral("presentation helper: %1\n").arg(app->defaultProperty());
        if (auto* helper = dynamic_cast<HelperPresentationApp*>(app.get())) {
            for (const auto& [key, value] : helper->helperFacts())
                text += QStringLiteral("  %1: %2\n").arg(key, value);
        }
        app->quit();
        *available = true;
        return text;
    } catch (const Failure& failure) {
        *available = false;
        return QStringLiteral("presentation helper: not available (%1)\n")
            .arg(failure.description());
    }
}

}  // namespace

VersionReport versionReport(const CliOptions& options, const QString& version) {
    VersionReport report;
    report.text = QStringLiteral("dapplewick-cli %1\n").arg(version);
    const LibreOfficeLocation found = findLibreOffice(LibreOfficeSearch::fromEnvironment());
    const bool missing =
        found.programFolder.isEmpty() && officeBackendFromEnvironment() == kLibreOfficeBackend;
    if (found.programFolder.isEmpty()) {
        report.text += QStringLiteral("LibreOffice: none found\n");
    } else {
        const QString number = libreOfficeVersion(found.programFolder);
        report.text += QStringLiteral("LibreOffice %1 in %2\n")
                           .arg(number.isEmpty() ? QStringLiteral("(version unknown)") : number,
                                found.programFolder);
    }
    bool available = false;
    report.text += describeHelper(options, &available);
    report.exitStatus = available && !missing ? 0 : 1;
    return report;
}

}  // namespace dw::cli
