// The output and quality options of the main window: every change is written at once.
#include <cmath>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "app/CaptionProgressBar.h"
#include "app/Form1.h"
#include "filelist/PickFolder.h"
#include "settings/Dialogs.h"
#include "settings/Locations.h"
#include "settings/SampleFiles.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "settings/StepTrap.h"
#include "util/Paths.h"

namespace dw {

// Both options are written, not only the clicked one, because checking one clears the other in
// their shared frame. The folder box then follows Option1.
void Form1::Option1_Click() {
    services_.settings.WriteSetting(QStringLiteral("Option1"), TruthWord(Option1->isChecked()));
    services_.settings.WriteSetting(QStringLiteral("Option2"), TruthWord(Option2->isChecked()));
    SetFolderBoxEnabled();
}

// This shares Option1's handler, since writing both values covers a click on either option.
void Form1::Option2_Click() {
    Option1_Click();
}

void Form1::SetFolderBoxEnabled() {
    Frame4->setEnabled(Option1->isChecked());
}

// The index is stored as text, so no selection is stored as "-1", which Form_Load accepts when
// reading it back.
void Form1::Combo1_Click() {
    services_.settings.WriteSetting(QStringLiteral("Combo"),
                                    QString::number(Combo1->currentIndex()));
}

void Form1::Combo1_Change() {
    Combo1_Click();
}

// For example, 70 sets the caption to "Output JPG image quality: 70%" and stores "70".
void Form1::Slider1_Change() {
    Frame3->setTitle(QualityCaption(Slider1->value()));
    services_.settings.WriteSetting(QStringLiteral("Slider1"), QString::number(Slider1->value()));
}

void Form1::Text3_Change() {
    services_.settings.WriteSetting(QStringLiteral("Folder"), Text3->text());
}

void Form1::PushButton4_Click() {
    StepTrap trap(services_.dialogs, location::kForm1PushButton4Click);
    QString folder;
    trap.step(100, [&] {
        folder = PickFolder(services_.dialogs, QStringLiteral("Select Folder"), QString());
    });
    // An empty folder leaves the box and the stored Folder as they were.
    if (trap.test(102, [&] { return folder.isEmpty(); })) {
        return;
    }
    // One trailing separator; a root such as "/" (or C:\) stays a single one.
    const auto normalised = [&] {
        return CollapseBackslashes(folder + Separator(NativePathStyle()));
    };
    // Setting the text fires Text3_Change, which already writes Folder when the text changes; step
    // 106 writes it as well, so the setting is written even when the text is unchanged.
    trap.step(104, [&] { Text3->setText(normalised()); });
    trap.step(106,
              [&] { services_.settings.WriteSetting(QStringLiteral("Folder"), normalised()); });
}

void Form1::PushButton8_Click() {
    StepTrap trap(services_.dialogs, location::kForm1PushButton8Click);
    trap.step(100, [&] {
        LoadSampleFiles(services_.settings, services_.dialogs, services_.programFolder,
                        {[this](const QString& path) { return ListView1->IsInList(path); },
                         [this](const QString& path) { ListView1->AddToList(path); }});
    });
}

// --- What a run reads and shows ---

QString Form1::SaveModeText() {
    return Combo1->currentText();
}
bool Form1::Option1Selected() {
    return Option1->isChecked();
}
bool Form1::Option2Selected() {
    return Option2->isChecked();
}
QString Form1::FolderText() {
    return Text3->text();
}
// The slider's 1 to 100 range fits in quint8.
quint8 Form1::Quality() {
    return static_cast<quint8>(Slider1->value());
}

void Form1::SetProgressValue(double percent) {
    // The run hands i / count * 100; a list changed under it may push that past 100.
    const double bounded = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    ProgressBar1->setValue(static_cast<int>(std::lround(bounded)));
}

void Form1::SetProgressCaption(const QString& caption) {
    ProgressBar1->setCaption(caption);
}

}  // namespace dw
