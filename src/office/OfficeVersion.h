#pragma once

#include <optional>
#include <string_view>

namespace dw::office {

// LibreOffice's version as LibreOfficeKit reports it (getVersionInfo: JSON with
// "ProductVersion": "7.4").
struct OfficeVersion {
    int major = 0;
    int minor = 0;
};
// The version in LibreOfficeKit's version information; nothing when it holds none.
std::optional<OfficeVersion> officeVersionFromInfo(std::string_view json);

// Whether the fast path knows how to reach this LibreOffice's components: the office's own
// accessor it calls has the shape it expects in every version from 6.0 to 25.8 (checked on
// 7.4 and 25.2). Another version gets the fallback, never a guess.
bool fastPathKnows(OfficeVersion version);

}  // namespace dw::office
