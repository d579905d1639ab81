#include "filelist/FolderScan.h"

#include <QStringList>

#include "filelist/BusyState.h"
#include "filelist/FileList.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderLister.h"
#include "filelist/GetSubDirectories2016.h"
#include "filelist/PickFolder.h"
#include "settings/Dialogs.h"
#include "settings/Failure.h"
#include "settings/Locations.h"
#include "settings/SettingsStore.h"
#include "settings/StepTrap.h"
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
const QString kExtensionKey = QStringLiteral("Extension");
const QString kLastFolderKey = QStringLiteral("LastFolder");
const QString kDefaultExtension = QStringLiteral("ppt*");

void Write(const SettingsStore& settings, const QString& key, const QString& value) {
    if (!settings.WriteSetting(key, value)) {
        throw Failure(QStringLiteral("Permission denied"), kErrPermissionDenied);
    }
}

}  // namespace

void PushButton5_Click(Dialogs& dialogs, SettingsStore& settings, FileList& list, BusyState& busy,
                       FolderLister& lister) {
    StepTrap trap(dialogs, location::kForm1PushButton5Click);

    QString extension;
    trap.step(100, [&] {
        extension = dialogs.inputBox(kExtensionPrompt, ApplicationTitle(),
                                     settings.ReadSetting(kExtensionKey, kDefaultExtension));
        if (!extension.isEmpty()) {
            Write(settings, kExtensionKey, extension);
        }
    });
    if (!trap.test(102, [&] { return !extension.isEmpty(); })) {
        return;
    }
    QString folder;
    trap.step(104, [&] {
        folder = PickFolder(dialogs, kFolderPrompt, settings.ReadSetting(kLastFolderKey));
    });
    if (!trap.test(106, [&] { return !folder.isEmpty(); })) {
        return;
    }
    QString lastFolder;
    trap.step(333, [&] { lastFolder = folder; });
    trap.step(334, [&] { Write(settings, kLastFolderKey, lastFolder); });

    trap.step(112, [&] { busy.SetBusy(true); });
    QStringList folders;
    trap.step(114, [&] {
        folders = QStringList{CollapseBackslashes(folder + Separator(NativePathStyle()))};
    });
    trap.step(116, [&] { GetSubDirectories2016(folders, true, dialogs, lister); });
    const QString pattern = PatternForExtension(extension);
    const QChar sep = Separator(NativePathStyle());
    for (const QString& entry : folders) {  // 118
        QString f;
        trap.step(120, [&] { f = entry.chopped(1); });
        QStringList names;
        trap.step(122, [&] { names = ListFilesInFolder(f, pattern); });
        for (qsizetype i = 1; i < names.size(); ++i) {  // 124
            const QString& name = names.at(i);
            if (!trap.test(126, [&] { return !name.startsWith(QLatin1Char('~')); })) {
                continue;
            }
            QString path;
            trap.step(128, [&] { path = f + sep + name; });
            trap.step(132, [&] {
                if (IsListableFile(path)) {
                    list.AddToList(CollapseBackslashes(path));
                }
            });
        }
        // One turn of the event loop per folder listed, so a scan of a large tree never
        // freezes the window between the walk's own turns.
        YieldToEventLoop();
    }
    trap.step(136, [&] { busy.SetBusy(false); });
}

void PushButton5_Click(Dialogs& dialogs, SettingsStore& settings, FileList& list, BusyState& busy) {
    PushButton5_Click(dialogs, settings, list, busy, DefaultFolderLister());
}

}  // namespace dw
