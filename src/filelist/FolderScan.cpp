/*
 * Asks for a file extension and a folder, saves both to the settings, marks the window busy, then
 * hands the walk to the background scans and returns. On the scans' thread, addFolderFiles
 * collects the folder and all its accepted subfolders breadth-first, lists each folder's files
 * against the extension's pattern and adds the listable ones to the list as it goes. The finish
 * callback clears the busy state. Each step runs under a StepTrap tagged with the add-folder
 * location and its own step number.
 */
#include "filelist/FolderScan.h"

#include <QStringList>

#include "dialogs/Dialogs.h"
#include "filelist/BackgroundScans.h"
#include "filelist/BusyState.h"
#include "filelist/FileList.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderLister.h"
#include "filelist/FolderWalk.h"
#include "filelist/PickFolder.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "util/ApplicationTitle.h"
#include "util/ListFilesInFolder.h"
#include "util/Paths.h"

namespace dw {

namespace {

const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kFolderPrompt = QStringLiteral("Please select folder:");
const QString kDefaultExtension = QStringLiteral("ppt*");

// Turns a failed settings write into a Failure carrying the permission-denied number, so the
// enclosing trap step reports it.
void write(const SettingsStore& settings, const QString& key, const QString& value) {
    if (!settings.writeSetting(key, value)) {
        throw Failure(QStringLiteral("Permission denied"), kErrPermissionDenied);
    }
}

// The files of the folder and its subfolders whose extension matches, added to the list
// folder by folder (off the window's thread).
void addFolderFiles(const QString& folder, const QString& extension, FolderLister& lister,
                    FileList& list, FailureSink& failures) {
    StepTrap walkTrap(failures, location::kAddFolder);
    QStringList folders;
    walkTrap.step(114, [&] {
        // collectSubfolders expects entries that end in the separator, so one is appended to the
        // chosen folder before the walk.
        folders = QStringList{collapseSeparators(folder + separator(nativePathStyle()))};
    });
    // The root stays first and every accepted subfolder follows it level by level, so files are
    // added root first, then shallower folders before deeper ones.
    walkTrap.step(116, [&] { collectSubfolders(folders, true, failures, lister); });
    const QString pattern = patternForExtension(extension);
    const QChar sep = separator(nativePathStyle());
    for (const QString& entry : folders) {  // 118
        QString f;
        // Each entry ends in the separator; dropping it lets the join below put exactly one
        // separator between folder and name.
        walkTrap.step(120, [&] { f = entry.chopped(1); });
        QStringList names;
        walkTrap.step(122, [&] { names = listFilesInFolder(f, pattern); });
        for (qsizetype i = 1; i < names.size(); ++i) {  // 124
            const QString& name = names.at(i);
            // A name starting with "~" is skipped, and continue moves on to the next name.
            if (!walkTrap.test(126, [&] { return !name.startsWith(QLatin1Char('~')); })) {
                continue;
            }
            QString path;
            walkTrap.step(128, [&] { path = f + sep + name; });
            walkTrap.step(132, [&] {
                // Only files that pass isListableFile reach the list, and each is added as soon as
                // its folder is read, so the list fills folder by folder while the walk runs.
                if (isListableFile(path)) {
                    list.addToList(collapseSeparators(path));
                }
            });
        }
    }
}

}  // namespace

// Order matters: extension, folder, settings, busy, start. Leaving early before the busy step
// means nothing has to be cleared.
void addFolder(Dialogs& dialogs, SettingsStore& settings, BusyState& busy, BackgroundScans& scans,
               FolderLister& lister) {
    StepTrap trap(dialogs, location::kAddFolder);

    QString extension;
    trap.step(100, [&] {
        extension =
            dialogs.inputBox(kExtensionPrompt, applicationTitle(),
                             settings.readSetting(settingKey::kExtension, kDefaultExtension));
        // An empty answer is not saved, so cancelling keeps the stored extension for next time.
        if (!extension.isEmpty()) {
            write(settings, settingKey::kExtension, extension);
        }
    });
    // An empty extension ends the command before the folder chooser opens.
    if (!trap.test(102, [&] { return !extension.isEmpty(); })) {
        return;
    }
    QString folder;
    trap.step(104, [&] {
        folder = pickFolder(dialogs, kFolderPrompt, settings.readSetting(settingKey::kLastFolder));
    });
    // Cancelling the chooser ends the command here; the extension has already been saved.
    if (!trap.test(106, [&] { return !folder.isEmpty(); })) {
        return;
    }
    QString lastFolder;
    trap.step(333, [&] { lastFolder = folder; });
    // LastFolder is saved before the scan starts, so the chooser opens there next time even if the
    // scan fails.
    trap.step(334, [&] { write(settings, settingKey::kLastFolder, lastFolder); });

    // Busy is set before start and cleared only by the finish callback below.
    trap.step(112, [&] { busy.setBusy(true); });
    // The walk and the listing run off the window's thread; the files join the list folder by
    // folder as they are found, and the window stays busy until the last one is in.
    scans.start(
        [folder, extension, &lister](FileList& list, FailureSink& failures) {
            // folder and extension are captured by value because this runs after addFolder has
            // returned; lister, dialogs and busy are captured by reference and must outlive the
            // scan.
            addFolderFiles(folder, extension, lister, list, failures);
        },
        [&dialogs, &busy] {
            // The outer trap no longer exists when the scan ends, so the callback makes its own.
            StepTrap endTrap(dialogs, location::kAddFolder);
            endTrap.step(136, [&] { busy.setBusy(false); });
        });
}

// Same command with the default folder lister.
void addFolder(Dialogs& dialogs, SettingsStore& settings, BusyState& busy, BackgroundScans& scans) {
    addFolder(dialogs, settings, busy, scans, defaultFolderLister());
}

}  // namespace dw
