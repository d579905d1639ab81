#pragma once

#include <optional>

#include <QCursor>
#include <QString>

namespace dw {

// Loads a Windows cursor (.cur) or icon (.ico) file as a pointer, keeping the hot spot a
// cursor file records (an icon's hot spot is its centre). Throws Failure when the file cannot
// be read or holds no picture.
QCursor loadCursorFile(const QString& path);

// True when the window's pointer is the busy (hourglass) one.
bool isBusyPointer(const QCursor& cursor);

}  // namespace dw
