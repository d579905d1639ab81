/*
 * Keeps a snapshot of the sample folder's files in the settings and brings it back into a file
 * list. recordSampleFiles lists the folder, joins the full paths with "|", scrambles them with
 * kSampleKey and writes the result. loadSampleFiles reads and unscrambles that setting, adds each
 * path that exists and is not yet listed, then offers to open the folder.
 */
#include "settings/SampleFiles.h"

#include <QStringList>

#include "dialogs/Dialogs.h"
#include "report/Failure.h"
#include "settings/Scramble.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "util/FileTests.h"
#include "util/ListFilesInFolder.h"
#include "util/Paths.h"

namespace dw {

namespace {

constexpr QChar kListSeparator = QLatin1Char('|');

}  // namespace

QString sampleFolder(const QString& programFolder) {
    return joinPath(programFolder, QStringLiteral("Samples"));
}

QString sampleListText(const QString& programFolder) {
    const QString folder = sampleFolder(programFolder);
    const QStringList names = listFilesInFolder(folder, QStringLiteral("*.*"));
    QStringList paths;
    for (qsizetype i = 1; i < names.size(); ++i) {  // element 0 is unused
        paths << joinPath(folder, names.at(i));
    }
    // Files a.pptx and b.pptx give their two full paths with one "|" between; an empty folder
    // gives "".
    return paths.join(kListSeparator);
}

void recordSampleFiles(const SettingsStore& settings, const QString& programFolder) {
    const QString scrambled = scrambleText(sampleListText(programFolder), kSampleKey);
    if (!settings.writeSetting(settingKey::kSampleSnapshot, scrambled)) {
        // A failed write becomes a thrown Failure for the caller's trap.
        throw Failure(QStringLiteral("Permission denied"), kErrPermissionDenied);
    }
}

void loadSampleFiles(const SettingsStore& settings, Dialogs& dialogs, const QString& programFolder,
                     const SampleListTarget& list) {
    // An absent key names no file, so nothing is added.
    const QString plain =
        unscrambleText(settings.readSetting(settingKey::kSampleSnapshot), kSampleKey);
    // A stored value holding a character above 255 makes unscrambleText throw, so nothing is added
    // and no question is asked.
    const QStringList parts =
        plain.isEmpty() ? QStringList() : plain.split(kListSeparator, Qt::KeepEmptyParts);
    // Paths are added in their recorded order.
    for (const QString& path : parts) {
        if (pathExists(path) && !list.isInList(path)) {
            list.addToList(path);
        }
    }
    if (dialogs.askYesNo(kOpenSampleFolderQuestion)) {
        // The folder is opened with a trailing separator in the platform's path style.
        dialogs.openFolder(sampleFolder(programFolder) + separator(nativePathStyle()));
    }
}

}  // namespace dw
