/*
 * Passes the prompt and the start folder straight to the dialogs' folder chooser and returns its
 * answer.
 */
#include "filelist/PickFolder.h"

#include "dialogs/Dialogs.h"

namespace dw {

QString pickFolder(Dialogs& dialogs, const QString& prompt, const QString& startFolder) {
    return dialogs.pickFolder(prompt, startFolder);
}

}  // namespace dw
