#pragma once

#include <QString>

namespace dw::cli {

struct CliOptions;

// What "dapplewick-cli --version" prints on standard output, and its exit status: 0 when a
// run could convert here, 1 when LibreOffice is missing or the presentation helper cannot be
// started (the text says why).
struct VersionReport {
    QString text;
    int exitStatus = 0;
};

// The text starts with "dapplewick-cli VERSION" on a line of its own, for scripts; then the
// LibreOffice found ("LibreOffice 7.4.7.2 in /usr/lib/libreoffice/program", or
// "LibreOffice: none found"); then "presentation helper: NAME" with each fact the helper
// reports (how it renders, its protections, its memory limit) indented on a line of its own,
// or why it cannot be started, and a line of which walls of its jail are up (JailWalls.h);
// then, where the helper tracks fonts, the families it draws the
// fonts Office presentations ask for most with.
VersionReport versionReport(const CliOptions& options, const QString& version);

}  // namespace dw::cli
