#pragma once

#include <QString>

namespace dw {

class Dialogs;

// The folder chooser opened on startFolder (its top level when startFolder is empty).
// Returns the chosen folder's path, or "" when the user cancels or picks something that has
// no file-system path. Used by the folder scan and by the output-folder button.
QString pickFolder(Dialogs& dialogs, const QString& prompt, const QString& startFolder);

}  // namespace dw
