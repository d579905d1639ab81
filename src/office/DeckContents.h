#pragma once

#include <string>

namespace dw::office {

// True for files that carry encryption markers LibreOffice does not report as such: an OLE
// file holding an "EncryptedPackage" stream, or a PowerPoint 97 file whose current-user
// record carries the encrypted-document token.
bool looksEncrypted(const std::string& path);

// True when the file holds no slide, whatever LibreOffice makes of it (it gives a deck without
// slides one blank slide of its own; PowerPoint counts none): a PowerPoint 2007+ package
// without slide parts, an OpenDocument presentation, packed or flat, without pages, or a
// PowerPoint 97 file without a slide list. False whenever it cannot tell.
bool holdsNoSlides(const std::string& path);

}  // namespace dw::office
