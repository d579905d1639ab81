#pragma once

#include <string>

#include "office/DeckBytes.h"

namespace dw::office {

// True for files that carry encryption markers LibreOffice does not report as such: an OLE
// file holding an "EncryptedPackage" stream, or a PowerPoint 97 file whose current-user
// record carries the encrypted-document token.
bool looksEncrypted(const DeckBytes& bytes);
bool looksEncrypted(const std::string& path);

// True when the file's structure says it holds no slide, whatever LibreOffice makes of it (it
// gives a deck without slides one blank slide of its own; PowerPoint counts none): a
// PowerPoint 2007+ package whose presentation part has no slide relationship, an OpenDocument
// presentation, packed or flat, without a page element in its namespace, or a PowerPoint 97
// file without a slide list. False whenever it cannot tell, so that no deck LibreOffice would
// render is ever refused.
bool holdsNoSlides(const DeckBytes& bytes);
bool holdsNoSlides(const std::string& path);

}  // namespace dw::office
