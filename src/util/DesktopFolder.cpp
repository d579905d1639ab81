#include "util/DesktopFolder.h"

#include <QDir>
#include <QStandardPaths>

#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw {

QString GetSpecialFolderPath(int folderId) {
    if (folderId != kDesktopFolderId) {
        return {};
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return IsFolder(desktop) ? QDir::toNativeSeparators(desktop) : QString();
}

QString GetDesktopFolder() {
    QString folder = GetSpecialFolderPath(kDesktopFolderId);
    if (folder.isEmpty()) {
        folder = QDir::toNativeSeparators(QDir::homePath());
    }
    return CollapseBackslashes(folder + Separator(NativePathStyle()));
}

}  // namespace dw
