#pragma once

namespace dw {

class BusyState;
class Dialogs;
class FileList;
class FolderLister;
class SettingsStore;

// "Add All PowerPoint Files In Folder": asks for an extension (saved as
// "Extension" at once, default "ppt*") and a folder (starting at "LastFolder", saved when
// chosen), then walks the folder breadth-first and appends every matching file, folder by
// folder. The window is busy from the walk to the end, whatever fails in between; failures
// are reported with their step and the scan goes on.
void addFolder(Dialogs& dialogs, SettingsStore& settings, FileList& list, BusyState& busy,
               FolderLister& lister);
void addFolder(Dialogs& dialogs, SettingsStore& settings, FileList& list, BusyState& busy);

}  // namespace dw
