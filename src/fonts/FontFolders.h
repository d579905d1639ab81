#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// A folder of fonts a user brings (--fonts DIR, the window's setting, the service's flag):
// its absolute path, or empty with why it cannot serve in *problem ("does not exist", "is
// not a folder", "holds no font file"). It must hold at least one font file (TrueType,
// OpenType, a collection of them, WOFF or Type 1, known by its first bytes, not its name), in
// it or in a folder below it; the search stops at the first and looks at no more than a few
// thousand entries.
QString checkedFontFolder(const QString& path, QString* problem);

// The folders of a stored setting, one a line (empty lines skipped), each checked: those that
// can serve, and for each that cannot a line "FOLDER: PROBLEM" in *problems.
QStringList checkedFontFolders(const QString& setting, QStringList* problems);

}  // namespace dw
