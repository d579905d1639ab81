/*
 * Finds the desktop folder through Qt's standard locations, accepts it only if it is an existing
 * folder, and falls back to the home folder.
 */
#include "util/DesktopFolder.h"

#include <QDir>
#include <QStandardPaths>

#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw {

QString getSpecialFolderPath(int folderId) {
    // Only the desktop id is known; any other id gives an empty text.
    if (folderId != kDesktopFolderId) {
        return {};
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return isFolder(desktop) ? QDir::toNativeSeparators(desktop) : QString();
}

QString getDesktopFolder() {
    QString folder = getSpecialFolderPath(kDesktopFolderId);
    if (folder.isEmpty()) {
        folder = QDir::toNativeSeparators(QDir::homePath());
    }
    return collapseSeparators(folder + separator(nativePathStyle()));
}

}  // namespace dw
