#pragma once

#include <QStringList>

namespace dw {

class BackgroundScans;

// What the window does with the files and folders it is started with (the arguments after
// the program's name, as a file manager's "Open with" passes them): each is made a full path
// (a relative one is taken from the current folder) and added as a drop adds it, a folder by
// every file in it and below it (expandDroppedPaths), on the scans' thread.
void addStartPaths(const QStringList& arguments, BackgroundScans& scans);

}  // namespace dw
