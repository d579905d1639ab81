#include "filelist/PickFolder.h"

#include "report/Dialogs.h"

namespace dw {

QString pickFolder(Dialogs& dialogs, const QString& prompt, const QString& startFolder) {
    return dialogs.pickFolder(prompt, startFolder);
}

}  // namespace dw
