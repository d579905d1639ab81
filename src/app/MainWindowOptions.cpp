// The output and quality options of the main window: every change is written at once.
#include <cmath>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "app/CaptionProgressBar.h"
#include "app/MainWindow.h"
#include "dialogs/Dialogs.h"
#include "filelist/PickFolder.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "settings/SampleFiles.h"
#include "settings/SettingKeys.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "util/Paths.h"

namespace dw {

// Either option's toggled(true) leads here. Storing both states lets each switch write a matching
// pair, after which the folder box is enabled only when the folder option is checked.
void MainWindow::saveToFolderChosen() {
    services_.settings.writeSetting(settingKey::kSaveToFolder,
                                    truthWord(toFolderOption_->isChecked()));
    services_.settings.writeSetting(settingKey::kSaveBesideSource,
                                    truthWord(besideSourceOption_->isChecked()));
    setFolderBoxEnabled();
}

void MainWindow::saveBesideSourceChosen() {
    saveToFolderChosen();
}

void MainWindow::setFolderBoxEnabled() {
    folderFrame_->setEnabled(toFolderOption_->isChecked());
}

// The index is stored rather than the text, so restoreChoices can range-check it against the
// combo's count. -1 is stored when nothing is selected.
void MainWindow::saveModeChosen() {
    services_.settings.writeSetting(settingKey::kSaveMode,
                                    QString::number(saveModeBox_->currentIndex()));
}

// The frame title and the stored value follow every slider move.
void MainWindow::qualityChanged() {
    qualityFrame_->setTitle(qualityCaption(qualitySlider_->value()));
    services_.settings.writeSetting(settingKey::kQuality, QString::number(qualitySlider_->value()));
}

void MainWindow::folderTextChanged() {
    services_.settings.writeSetting(settingKey::kOutputFolder, folderEdit_->text());
}

void MainWindow::chooseOutputFolder() {
    StepTrap trap(services_.dialogs, location::kChooseOutputFolder);
    QString folder;
    trap.step(100, [&] {
        folder = pickFolder(services_.dialogs, QStringLiteral("Select Folder"), QString());
    });
    // An empty result is taken as a cancelled pick and changes nothing.
    if (trap.test(102, [&] { return folder.isEmpty(); })) {
        return;
    }
    // One trailing separator; a root such as "/" (or C:\) stays a single one.
    const auto normalised = [&] {
        // For example, C:\Out becomes C:\Out\, and a folder that already ends in a separator keeps
        // only one.
        return collapseSeparators(folder + separator(nativePathStyle()));
    };
    // setText also writes the folder through folderTextChanged, and the next step writes the same
    // value again.
    trap.step(104, [&] { folderEdit_->setText(normalised()); });
    trap.step(106,
              [&] { services_.settings.writeSetting(settingKey::kOutputFolder, normalised()); });
}

void MainWindow::addSampleFiles() {
    StepTrap trap(services_.dialogs, location::kAddSampleFiles);
    trap.step(100, [&] {
        // The list's membership test and its add are handed over as callbacks.
        loadSampleFiles(services_.settings, services_.dialogs, services_.programFolder,
                        {[this](const QString& path) { return fileList_->isInList(path); },
                         [this](const QString& path) { fileList_->addToList(path); }});
    });
}

// --- What a run reads and shows ---

QString MainWindow::saveModeText() {
    return saveModeBox_->currentText();
}
bool MainWindow::savesToFolder() {
    return toFolderOption_->isChecked();
}
bool MainWindow::savesBesideSource() {
    return besideSourceOption_->isChecked();
}
QString MainWindow::folderText() {
    return folderEdit_->text();
}
quint8 MainWindow::quality() {
    // The slider's range of 1 to 100 keeps the value within a byte.
    return static_cast<quint8>(qualitySlider_->value());
}

void MainWindow::setProgressValue(double percent) {
    // The run hands i / count * 100; a list changed under it may push that past 100.
    const double bounded = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    // lround rounds to the nearest whole number, so 1 of 3 files (33.33) shows 33 and 2 of 3
    // (66.67) shows 67. NaN or infinity shows 0, and 250 is held at 100.
    progressBar_->setValue(static_cast<int>(std::lround(bounded)));
}

void MainWindow::setProgressCaption(const QString& caption) {
    progressBar_->setCaption(caption);
}

}  // namespace dw
