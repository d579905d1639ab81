#pragma once

#include <QString>

namespace dw {

// The key the sample list is scrambled with.
inline const QString kSampleKey = QStringLiteral("tolvarin");

// Adds the key's byte codes, cycling through the key, to the UTF-8 bytes of text; a sum above
// 255 wraps by 255, so every result code lies in 1..255. The result holds one character per
// byte (codes 1..255), which the settings store keeps exactly. Yields to the event loop for
// every byte. Throws Failure("Overflow") for a text of more than 32767 bytes.
QString scrambleText(const QString& text, const QString& key);

// Undoes scrambleText with the same key and decodes the bytes as UTF-8. Throws Failure for a
// text longer than 32767 characters or holding a code above 255.
QString unscrambleText(const QString& text, const QString& key);

}  // namespace dw
