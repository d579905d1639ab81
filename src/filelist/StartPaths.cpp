#include "filelist/StartPaths.h"

#include <QDir>
#include <QFileInfo>

#include "filelist/DroppedPaths.h"

namespace dw {

void addStartPaths(const QStringList& arguments, FileList& list, Dialogs& dialogs) {
    QStringList paths;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).isEmpty()) {
            paths << QDir::toNativeSeparators(QFileInfo(arguments.at(i)).absoluteFilePath());
        }
    }
    expandDroppedPaths(paths, list, dialogs);
}

}  // namespace dw
