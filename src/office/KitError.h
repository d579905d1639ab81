#pragma once

#include <string>

struct _LibreOfficeKit;

namespace dw::office {

// LibreOfficeKit's last error in its own words; empty when it gave none.
std::string kitError(_LibreOfficeKit* kit);

// " (LibreOffice's last error)." or "." when it gave none: the end of a failure description.
std::string kitErrorSuffix(_LibreOfficeKit* kit);

}  // namespace dw::office
