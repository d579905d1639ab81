#pragma once

#include <QString>

namespace dw {

// True when the name holds a character that keeps a folder out of the folder walk: a control
// character (below 32, or 127 to 159) or "?". Paths are Unicode here, so letters outside
// Latin-1 (Cyrillic, CJK, accented Latin …) are safe. The empty name is false.
bool hasUnsafeChars(const QString& name);

}  // namespace dw
