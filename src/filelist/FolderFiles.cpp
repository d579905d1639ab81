#include "filelist/FolderFiles.h"

#include "filelist/FileList.h"
#include "filelist/FolderLister.h"
#include "filelist/GetSubDirectories2016.h"
#include "util/FileAttributes.h"
#include "util/FileTests.h"
#include "util/ListFilesInFolder.h"
#include "util/Paths.h"

namespace dw {

QString PatternForExtension(const QString& extension) {
    return QStringLiteral("*.") + extension;
}

bool IsListableFile(const QString& path) {
    return IsExistingFile(path) && FileAttributes(path) != (kAttrHidden | kAttrArchive);
}

void AddFilesOfFolder(const QString& folder, const QString& pattern, FileList& list) {
    const QStringList names = ListFilesInFolder(folder, pattern);
    const QChar sep = Separator(NativePathStyle());
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (name.startsWith(QLatin1Char('~'))) {
            continue;
        }
        const QString path = folder + sep + name;
        if (IsListableFile(path)) {
            list.AddToList(CollapseBackslashes(path));
        }
    }
}

void AddFolderTree(const QString& folder, const QString& pattern, FileList& list, Dialogs& dialogs,
                   FolderLister& lister) {
    QStringList folders{CollapseBackslashes(folder + Separator(NativePathStyle()))};
    GetSubDirectories2016(folders, true, dialogs, lister);
    for (const QString& f : folders) {
        AddFilesOfFolder(f.chopped(1), pattern, list);
    }
}

void AddFolderTree(const QString& folder, const QString& pattern, FileList& list,
                   Dialogs& dialogs) {
    AddFolderTree(folder, pattern, list, dialogs, DefaultFolderLister());
}

}  // namespace dw
