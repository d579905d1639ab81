#pragma once

#include <QString>

namespace dw::cli {

// Why a path given on the command line can be taken neither as a presentation nor as a folder
// of them, in the words of the report: "no such file or folder", "not a regular file" (a
// named pipe, a device), "too many levels of symbolic links", "name too long", "permission
// denied"; empty when it can be taken.
QString inputPathProblem(const QString& path);

}  // namespace dw::cli
