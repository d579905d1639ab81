#include "settings/SampleFiles.h"

#include <QStringList>

#include "settings/Dialogs.h"
#include "settings/Failure.h"
#include "settings/Scramble.h"
#include "settings/SettingsStore.h"
#include "util/FileTests.h"
#include "util/ListFilesInFolder.h"
#include "util/Paths.h"

namespace dw {

namespace {

const QString kSnapshotKey = QStringLiteral("Snapshot");
constexpr QChar kListSeparator = QLatin1Char('|');

}  // namespace

QString SampleFolder(const QString& programFolder) {
    return JoinPath(programFolder, QStringLiteral("Samples"));
}

QString SampleListText(const QString& programFolder) {
    const QString folder = SampleFolder(programFolder);
    const QStringList names = ListFilesInFolder(folder, QStringLiteral("*.*"));
    QStringList paths;
    for (qsizetype i = 1; i < names.size(); ++i) {  // element 0 is unused
        paths << JoinPath(folder, names.at(i));
    }
    return paths.join(kListSeparator);
}

void RecordSampleFiles(const SettingsStore& settings, const QString& programFolder) {
    const QString scrambled = ScrambleText(SampleListText(programFolder), kSampleKey);
    if (!settings.WriteSetting(kSnapshotKey, scrambled)) {
        throw Failure(QStringLiteral("Permission denied"), kErrPermissionDenied);
    }
}

void LoadSampleFiles(const SettingsStore& settings, Dialogs& dialogs, const QString& programFolder,
                     const SampleListTarget& list) {
    // An absent key names no file, so nothing is added.
    const QString plain = UnscrambleText(settings.ReadSetting(kSnapshotKey), kSampleKey);
    const QStringList parts =
        plain.isEmpty() ? QStringList() : plain.split(kListSeparator, Qt::KeepEmptyParts);
    for (const QString& path : parts) {
        if (PathExists(path) && !list.IsInList(path)) {
            list.AddToList(path);
        }
    }
    if (dialogs.askYesNo(kOpenSampleFolderQuestion)) {
        dialogs.openFolder(SampleFolder(programFolder) + Separator(NativePathStyle()));
    }
}

}  // namespace dw
