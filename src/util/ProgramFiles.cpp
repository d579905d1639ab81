/*
 * Picks share/dapplewick two levels above the program folder when that exists as a folder, and
 * otherwise the program folder itself.
 */
#include "util/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

namespace dw {

QString programFilesFolder(const QString& programFolder) {
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../../share/dapplewick"));
    return QFileInfo(installed).isDir() ? installed : programFolder;
}

}  // namespace dw
