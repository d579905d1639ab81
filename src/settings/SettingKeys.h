#pragma once

#include <QString>

namespace dw::settingKey {

// The names the preferences are stored under, kept as they have always been so that stored
// settings keep working.
inline const QString kSaveMode = QStringLiteral("Combo");            // the save mode's index
inline const QString kOutputFolder = QStringLiteral("Folder");       // the folder typed
inline const QString kQuality = QStringLiteral("Slider1");           // the JPG quality
inline const QString kSaveToFolder = QStringLiteral("Option1");      // True: into the folder
inline const QString kSaveBesideSource = QStringLiteral("Option2");  // True: next to each deck
inline const QString kExtension = QStringLiteral("Extension");       // the folder scan's pattern
inline const QString kLastFolder = QStringLiteral("LastFolder");     // the folder scanned last
inline const QString kSampleSnapshot = QStringLiteral("Snapshot");   // the sample list, scrambled
// Folders of font files the helpers draw with too, one a line (the command line's --fonts).
inline const QString kFontFolders = QStringLiteral("FontFolders");

// The window's own, stored the same way (texts; True/False; plain decimal numbers).
inline const QString kFollowOnBoxes = QStringLiteral("FollowOnBoxes");    // False: a box a file
inline const QString kAddFilesFolder = QStringLiteral("AddFilesFolder");  // where "Add" opens
inline const QString kReportShown = QStringLiteral("RunReport");  // True: the report is shown
inline const QString kWindowLeft = QStringLiteral("WindowLeft");  // the window's place and size
inline const QString kWindowTop = QStringLiteral("WindowTop");
inline const QString kWindowWidth = QStringLiteral("WindowWidth");
inline const QString kWindowHeight = QStringLiteral("WindowHeight");
inline const QString kWindowMaximized = QStringLiteral("WindowMaximized");

}  // namespace dw::settingKey
