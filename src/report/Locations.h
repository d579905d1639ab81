/*
 * Holds the fixed location texts that the step traps pass to failure reports, one per trapped
 * procedure. A text goes into a StepTrap's location, is copied into each StepFailure it reports,
 * and is printed just before "at line " in the report. StepFailure::procedure takes its last
 * dot-separated part as the procedure's name. The texts are shown verbatim, so changing one
 * changes both the report users see and what procedure() returns.
 */
#pragma once

#include <QString>

namespace dw::location {

// The location texts that failure reports name, one per trapped procedure. Each ends in
// a blank because the report appends "at line " directly.
inline const QString kChooseOutputFolder =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton4_Click ");
inline const QString kAddFiles = QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton1_Click ");
inline const QString kStartSaving =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton2_Click ");
inline const QString kAddFolder = QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton5_Click ");
inline const QString kClearList = QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton7_Click ");
inline const QString kMainWindowStartUp = QStringLiteral("in Tarnwick2021/08/31.Form1.Form_Load ");
inline const QString kAddSampleFiles =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton8_Click ");
// The only text here whose middle part is AddFolder rather than Form1, Form2 or Powerpoint1.
inline const QString kCollectSubfolders =
    QStringLiteral("in Brisvale2021/08/31.AddFolder.GetSubDirectories2016 ");
inline const QString kSaveAllSlidesAsOneImage =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.SaveAllSlidesAsOneImage ");
inline const QString kSaveXSlideAsImage =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.SaveXSlideAsImage ");
inline const QString kSaveEachSlideAsImage =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.SaveEachSlideAsImage ");
inline const QString kCombineImages =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.CombineImages ");
inline const QString kConfirmDirection =
    QStringLiteral("in Tarnwick2021/08/31.Form2.PushButton1_Click ");
inline const QString kDirectionDialogStartUp =
    QStringLiteral("in Tarnwick2021/08/31.Form2.Form_Load ");

}  // namespace dw::location
