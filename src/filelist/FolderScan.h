#pragma once

namespace dw {

class BackgroundScans;
class BusyState;
class Dialogs;
class FolderLister;
class SettingsStore;

// "Add All PowerPoint Files In Folder": asks for an extension (saved as
// "Extension" at once, default "ppt*") and a folder (starting at "LastFolder", saved when
// chosen), then walks the folder breadth-first on the scans' thread and appends every matching
// file to the scans' list, folder by folder. The window is busy from the walk to the end,
// whatever fails in between; failures are reported with their step and the scan goes on.
// Returns once the walk has started.
void addFolder(Dialogs& dialogs, SettingsStore& settings, BusyState& busy, BackgroundScans& scans,
               FolderLister& lister);
void addFolder(Dialogs& dialogs, SettingsStore& settings, BusyState& busy, BackgroundScans& scans);

}  // namespace dw
