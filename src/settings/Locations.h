/*
 * Holds the fixed location texts passed as location to the error report, which places each one
 * after the description's line break and before "at line" and the step. As inline constants, each
 * has one definition shared by every file that includes this header.
 */
#pragma once

#include <QString>

namespace dw::location {

// The location texts that failure reports name, one per trapped procedure. Each ends in
// a blank because the report appends "at line " directly.
inline const QString kForm1PushButton4Click =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton4_Click ");
inline const QString kForm1PushButton1Click =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton1_Click ");
inline const QString kForm1PushButton2Click =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton2_Click ");
inline const QString kForm1PushButton5Click =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton5_Click ");
inline const QString kForm1PushButton7Click =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton7_Click ");
inline const QString kForm1FormLoad = QStringLiteral("in Tarnwick2021/08/31.Form1.Form_Load ");
inline const QString kForm1PushButton8Click =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton8_Click ");
// This is the only text whose module part differs from the rest.
inline const QString kGetSubDirectories2016 =
    QStringLiteral("in Brisvale2021/08/31.AddFolder.GetSubDirectories2016 ");
// The Powerpoint1 texts name procedures rather than form events.
inline const QString kSaveAllSlidesAsOneImage =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.SaveAllSlidesAsOneImage ");
inline const QString kSaveXSlideAsImage =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.SaveXSlideAsImage ");
inline const QString kSaveEachSlideAsImage =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.SaveEachSlideAsImage ");
inline const QString kCombineImages =
    QStringLiteral("in Tarnwick2021/08/31.Powerpoint1.CombineImages ");
inline const QString kForm2PushButton1Click =
    QStringLiteral("in Tarnwick2021/08/31.Form2.PushButton1_Click ");
inline const QString kForm2FormLoad = QStringLiteral("in Tarnwick2021/08/31.Form2.Form_Load ");

}  // namespace dw::location
