#pragma once

#include <functional>

#include <QCursor>
#include <QString>
#include <QWidget>

#include "app/Form1ListView.h"
#include "conversion/RunPorts.h"
#include "filelist/BusyState.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace dw {

class CaptionProgressBar;
class Dialogs;
class SettingsStore;

// What the main window needs from the program around it.
struct Form1Services {
    SettingsStore& settings;
    Dialogs& dialogs;
    // The folder that holds the program: Samples, HAND-M.CUR, drag.ico and x/o.cjs beside it.
    QString programFolder;
    // The default output folder, asked on every start.
    std::function<QString()> desktopFolder;
    // The last start-up step: false when the presentation application cannot be had (the
    // check has told the user why); the window is then never shown.
    std::function<bool()> checkInstalled;
    // Ends the program at once, helpers and all (closing the window).
    std::function<void()> endProgram;
};

// The program's main window: the file list, the buttons that fill it, the save options and
// the run. The run itself is attached with setRunHandler; the window reads its choices for it
// (RunInputs) and shows its progress (RunProgress).
class Form1 : public QWidget, public RunInputs, public RunProgress, public BusyState {
    Q_OBJECT

  public:
    explicit Form1(Form1Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // Runs the numbered start-up; false when the program is to end instead of showing it.
    bool Form_Load();
    // "Start Saving As JPG".
    void setRunHandler(std::function<void()> pushButton2Click);

    // Event handlers, under the names users of the window know them by.
    void Form_Unload();
    void Option1_Click();
    void Option2_Click();
    void Combo1_Click();
    void Combo1_Change();
    void Slider1_Change();
    void Text3_Change();
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton7_Click();
    void PushButton8_Click();

    // The busy (hourglass) pointer: set by the run and the folder scan, read by the list.
    bool IsBusy() const override;
    void SetBusy(bool busy) override;

    // RunInputs
    int ListCount() override;
    QString ListPathAt(int index) override;
    QString SaveModeText() override;
    bool Option1Selected() override;
    bool Option2Selected() override;
    QString FolderText() override;
    quint8 Quality() override;

    // RunProgress
    void SetProgressValue(double percent) override;
    void SetProgressCaption(const QString& caption) override;

    Form1ListView& fileList() { return *ListView1; }
    bool hasHandPointer() const { return hasHandPointer_; }
    bool skinApplied() const { return skinApplied_; }

    static QString QualityCaption(int value);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    Form1ListView* CreateListView();
    void ConnectHandlers();
    void ApplySkin();
    void LoadHandPointer();
    void SetOptionValue(QRadioButton* option, bool value);
    void SetFolderBoxEnabled();
    void PushButton_MouseMove();
    void Form_MouseMove();

    Form1Services services_;
    std::function<void()> pushButton2Click_;
    QCursor handPointer_;
    bool hasHandPointer_ = false;
    bool skinApplied_ = false;

    Form1ListView* ListView1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QSlider* Slider1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* PushButton2 = nullptr;
    CaptionProgressBar* ProgressBar1 = nullptr;
};

}  // namespace dw
