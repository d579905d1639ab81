#pragma once

#include <string>

struct _LibreOfficeKit;

namespace dw::office {

// LibreOfficeKit's last error in its own words; empty when it gave none.
std::string kitError(_LibreOfficeKit* kit);

}  // namespace dw::office
