#pragma once

#include <QString>

namespace dw {

// The shell folder id the program uses: the desktop.
constexpr int kDesktopFolderId = 0;

// The file-system path of a special folder, or "" when there is none for the id.
QString getSpecialFolderPath(int folderId);

// The user's desktop folder, or the home folder when there is no desktop folder; always
// ends in the separator. This is the default output folder.
QString getDesktopFolder();

}  // namespace dw
