#include "filelist/FolderScan.h"

#include <QStringList>

#include "filelist/BusyState.h"
#include "filelist/FileList.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderLister.h"
#include "filelist/FolderWalk.h"
#include "filelist/PickFolder.h"
#include "report/Dialogs.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "util/ApplicationTitle.h"
#include "util/ListFilesInFolder.h"
#include "util/Paths.h"
#include "util/YieldToEventLoop.h"

namespace dw {

namespace {

const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kFolderPrompt = QStringLiteral("Please select folder:");
const QString kDefaultExtension = QStringLiteral("ppt*");

void write(const SettingsStore& settings, const QString& key, const QString& value) {
    if (!settings.writeSetting(key, value)) {
        throw Failure(QStringLiteral("Permission denied"), kErrPermissionDenied);
    }
}

}  // namespace

void addFolder(Dialogs& dialogs, SettingsStore& settings, FileList& list, BusyState& busy,
               FolderLister& lister) {
    StepTrap trap(dialogs, location::kAddFolder);

    QString extension;
    trap.step(100, [&] {
        extension =
            dialogs.inputBox(kExtensionPrompt, applicationTitle(),
                             settings.readSetting(settingKey::kExtension, kDefaultExtension));
        if (!extension.isEmpty()) {
            write(settings, settingKey::kExtension, extension);
        }
    });
    if (!trap.test(102, [&] { return !extension.isEmpty(); })) {
        return;
    }
    QString folder;
    trap.step(104, [&] {
        folder = pickFolder(dialogs, kFolderPrompt, settings.readSetting(settingKey::kLastFolder));
    });
    if (!trap.test(106, [&] { return !folder.isEmpty(); })) {
        return;
    }
    QString lastFolder;
    trap.step(333, [&] { lastFolder = folder; });
    trap.step(334, [&] { write(settings, settingKey::kLastFolder, lastFolder); });

    trap.step(112, [&] { busy.setBusy(true); });
    QStringList folders;
    trap.step(114, [&] {
        folders = QStringList{collapseSeparators(folder + separator(nativePathStyle()))};
    });
    trap.step(116, [&] { collectSubfolders(folders, true, dialogs, lister); });
    const QString pattern = patternForExtension(extension);
    const QChar sep = separator(nativePathStyle());
    for (const QString& entry : folders) {  // 118
        QString f;
        trap.step(120, [&] { f = entry.chopped(1); });
        QStringList names;
        trap.step(122, [&] { names = listFilesInFolder(f, pattern); });
        for (qsizetype i = 1; i < names.size(); ++i) {  // 124
            const QString& name = names.at(i);
            if (!trap.test(126, [&] { return !name.startsWith(QLatin1Char('~')); })) {
                continue;
            }
            QString path;
            trap.step(128, [&] { path = f + sep + name; });
            trap.step(132, [&] {
                if (isListableFile(path)) {
                    list.addToList(collapseSeparators(path));
                }
            });
        }
        // One turn of the event loop per folder listed, so a scan of a large tree never
        // freezes the window between the walk's own turns.
        yieldToEventLoop();
    }
    trap.step(136, [&] { busy.setBusy(false); });
}

void addFolder(Dialogs& dialogs, SettingsStore& settings, FileList& list, BusyState& busy) {
    addFolder(dialogs, settings, list, busy, defaultFolderLister());
}

}  // namespace dw
