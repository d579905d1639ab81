#pragma once

#include "cli/CliOptions.h"

namespace dw::cli {

class ErrorStream;

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Expands the paths, converts every presentation with the selected mode (several at once with
// jobs > 1, one helper each) and returns the exit status.
int runConversions(const CliOptions& options, ErrorStream& err, bool showProgress);

// What the presentation helper is on this system, as a run with these options would have it:
// "presentation helper: NAME", then each fact it reports (how it renders, its protections,
// its memory limit) indented on a line of its own; or why it cannot be started.
QString describePresentationHelper(const CliOptions& options);

}  // namespace dw::cli
