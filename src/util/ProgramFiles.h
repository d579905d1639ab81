#pragma once

#include <QString>

namespace dw {

// The folder of the window's own files (Samples, HAND-M.CUR, drag.ico, x/o.cjs): where the
// program is installed (PREFIX/libexec/dapplewick), PREFIX/share/dapplewick; where it runs
// from a build folder, the program's own folder, which holds them.
QString programFilesFolder(const QString& programFolder);

}  // namespace dw
