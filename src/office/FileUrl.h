#pragma once

#include <string>

namespace dw::office {

// The "file://" URL LibreOffice is given for an absolute path (UTF-8 bytes): Qt's encoder, so
// "#", "%", "?", spaces and every script reach LibreOffice as the same file.
std::string fileUrl(const std::string& path);

}  // namespace dw::office
