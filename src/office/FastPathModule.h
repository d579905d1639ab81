#pragma once

#include <memory>
#include <string>

#include "office/FontTracker.h"
#include "office/OfficeVersion.h"
#include "office/RenderPath.h"

namespace dw::office {

// The fast render path from the module dapplewick-office-fast beside the helper, loaded now:
// call it once LibreOfficeKit has loaded the office, of the version it reports. Nothing, with
// the reason in why, when the helper was built without it, the version is not one it knows
// how to reach (OfficeVersion.h), the module does not load against this LibreOffice, or it
// cannot reach the office's components.
std::unique_ptr<RenderPath> loadFastPath(const std::string& programFolder,
                                         const std::optional<OfficeVersion>& version,
                                         std::string& why);

// LibreOffice's font-mapping record from the same module, loaded the same way (whichever path
// renders); nothing, with the reason in why, where it cannot be had or this LibreOffice keeps
// no such record.
std::unique_ptr<FontTracker> loadFontTracker(const std::string& programFolder,
                                             const std::optional<OfficeVersion>& version,
                                             std::string& why);

}  // namespace dw::office
