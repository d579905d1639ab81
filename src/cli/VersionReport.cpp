/*
 * Builds the text and the exit status of the version report: the program's version, where
 * LibreOffice was found and its version, and the presentation helper as a run with the given
 * options would start it. describeHelper creates one app through the usual factory, lists its
 * facts and probed fonts when it is a HelperPresentationApp, and quits it. A Failure while
 * starting becomes a not-available line instead of ending the report.
 */
#include "cli/VersionReport.h"

#include <algorithm>
#include <chrono>

#include "cli/CliOptions.h"
#include "fonts/FontReport.h"
#include "fonts/OfficeFamilies.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/JailWalls.h"
#include "helpers/LibreOfficeLocation.h"
#include "helpers/LibreOfficeVersion.h"
#include "helpers/MachineShare.h"
#include "helpers/OfficeAppFactory.h"
#include "helpers/OfficeOptions.h"
#include "report/Failure.h"

namespace dw::cli {

namespace {

// "  Calibri: Carlito (same measures)" for each family, as the helper would draw it. East
// Asian families name every family that drew the probe, which ends with a CJK character.
QString familiesText(HelperPresentationApp& helper) {
    const QStringList latin = latinOfficeFamilies();
    // All families are probed in one call; a probe that gives nothing leaves the font section out.
    const std::optional<DrawnFonts> probed = helper.probeFonts(latin + eastAsianOfficeFamilies());
    if (!probed) {
        return {};
    }
    const FontReport report = fontReport(*probed);
    QString text = QStringLiteral("fonts for the families Office presentations ask for:\n");
    // Families appear Latin first, then East Asian, and one missing from the report is skipped.
    for (const QString& family : latin + eastAsianOfficeFamilies()) {
        const auto font = std::find_if(report.fonts.begin(), report.fonts.end(),
                                       [&](const FontUse& f) { return f.requested == family; });
        if (font == report.fonts.end()) {
            continue;
        }
        // Latin families show what drew their text, East Asian ones every family used.
        const QStringList shown = latin.contains(family) ? font->drewText : font->used;
        const QString kind = font->kind == FontKind::Compatible ? QStringLiteral(" (same measures)")
                             : font->kind == FontKind::Substituted
                                 ? QStringLiteral(" (different family)")
                                 : QString();
        text += QStringLiteral("  %1: %2%3\n").arg(family, shown.join(QStringLiteral(", ")), kind);
    }
    return text;
}

// The presentation helper, started as a run with these options would start it.
QString describeHelper(const CliOptions& options, bool* available) {
    OfficeOptions office;
    office.openDeadline = std::chrono::seconds(options.timeoutSeconds);
    // One timeout serves both opening and rendering.
    office.renderDeadline = office.openDeadline;
    // When jobs is not positive, defaultHelperCount decides how many idle helpers may stay.
    office.maxIdle = options.jobs > 0 ? options.jobs : defaultHelperCount();
    office.fontFolders = options.fontFolders;
    const std::unique_ptr<PresentationAppFactory> factory = makePresentationAppFactory(office);
    try {
        const std::unique_ptr<PresentationApp> app = factory->create(kPresentationClassName);
        QString text = QStringLiteral("presentation helper: %1\n").arg(app->defaultProperty());
        // Only an app run by the helper has facts and fonts to list; any other app gives just its
        // first line.
        if (auto* helper = dynamic_cast<HelperPresentationApp*>(app.get())) {
            for (const auto& [key, value] : helper->helperFacts())
                text += QStringLiteral("  %1: %2\n").arg(key, value);
            text += QStringLiteral("  %1\n").arg(jailWallsLine(helper->helperFacts()));
            text += familiesText(*helper);
        }
        // The app is quit once its facts are taken.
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
    // A missing LibreOffice counts against the status only when the environment selects the
    // LibreOffice backend.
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
    // Exit status 0 needs a working helper and, under the LibreOffice backend, a LibreOffice
    // installation; anything else gives 1.
    report.exitStatus = available && !missing ? 0 : 1;
    return report;
}

}  // namespace dw::cli
