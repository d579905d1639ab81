#pragma once

#include <QString>

#include "util/PathStyle.h"

namespace dw {

// Everything after the last separator; the whole text when there is none.
QString fileNameOfPath(const QString& path, PathStyle style = nativePathStyle());

// Everything up to and including the last separator; "" when there is none.
QString folderOfPath(const QString& path, PathStyle style = nativePathStyle());

// Folds doubled separators so that joined paths come out clean. Windows style: one pass
// of "\\" -> "\", and a leading run of any length becomes exactly "\\" (a network path).
// POSIX style: every run of "/" becomes one, a leading run included.
QString collapseSeparators(const QString& path, PathStyle style = nativePathStyle());

// folder + separator + name, collapsed: the way every path of the program is joined.
QString joinPath(const QString& folder, const QString& name, PathStyle style = nativePathStyle());

}  // namespace dw
