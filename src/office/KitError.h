#pragma once

#include <string>

struct _LibreOfficeKit;

namespace dw::office {

// " (LibreOffice's last error)." or "." when it gave none: the end of a failure description.
std::string kitErrorSuffix(_LibreOfficeKit* kit);

}  // namespace dw::office
