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

}  // namespace dw::cli
