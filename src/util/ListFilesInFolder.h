#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// True when name matches a Windows-style wildcard pattern ("*" any run, "?" one character),
// ignoring letter case as the Windows directory listing does. "*.*" matches every name.
bool matchesWildcard(const QString& name, const QString& pattern);

// The bare names of the files (not folders) in folder that match pattern, hidden files
// included, in the order of listsBefore (as a Windows folder lists them). The result is 1-based: element 0 is always an unused empty
// text, so a folder with no match (or a missing folder) gives the one-element list {""}.
QStringList listFilesInFolder(const QString& folder, const QString& pattern);

}  // namespace dw
