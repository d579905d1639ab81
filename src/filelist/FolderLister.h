#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// What the folder walk asks of the file system, behind one seam so that tests can make a
// folder fail the way a real disk does (permission denied, vanished) even when run as root.
// Failures are thrown as Failure with 70 (permission denied), 76 (path not found) or 75
// (any other access error).
class FolderLister {
  public:
    struct Folder {
        int attributes = 0;   // the attribute word of fileAttributes()
        bool isRoot = false;  // the root of the file system
    };

    virtual ~FolderLister() = default;

    // Looks the folder up (path with or without its trailing separator).
    virtual Folder fetch(const QString& folder) = 0;

    // The names of the folder's subfolders (links to folders included), in listing order.
    virtual QStringList subfolderNames(const QString& folder) = 0;
};

// The real file system through POSIX calls. Subfolders are listed by name in the order a
// Windows user sees them (letter case ignored), so scans come out the same on every disk.
// A linked folder that leads back to the folder itself or one of its ancestors is not
// listed: following it would only repeat the same files until the path grew too long.
class PosixFolderLister : public FolderLister {
  public:
    Folder fetch(const QString& folder) override;
    QStringList subfolderNames(const QString& folder) override;
};

// The lister used when the caller names none.
FolderLister& defaultFolderLister();

}  // namespace dw
