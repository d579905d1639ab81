#pragma once

#include <functional>

#include <QString>

namespace dw {

class Dialogs;
class SettingsStore;

// The question asked after loading the samples.
inline const QString kOpenSampleFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// programFolder + "/Samples"
QString sampleFolder(const QString& programFolder);

// The plain sample list: the full path of every file in the sample folder, in listing order,
// joined by "|" ("" when there is none).
QString sampleListText(const QString& programFolder);

// Records the sample folder's files, scrambled, as "Snapshot". Untrapped: a failure goes to the
// caller's trap.
void recordSampleFiles(const SettingsStore& settings, const QString& programFolder);

// The file list as the sample loader sees it.
struct SampleListTarget {
    std::function<bool(const QString&)> isInList;
    std::function<void(const QString&)> addToList;
};

// Adds every recorded sample that still exists and is not yet listed, then asks whether to open
// the sample folder and opens it on Yes. Untrapped: a failure ends the load at that point.
void loadSampleFiles(const SettingsStore& settings, Dialogs& dialogs, const QString& programFolder,
                     const SampleListTarget& list);

}  // namespace dw
