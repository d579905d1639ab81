#pragma once

#include <functional>

#include <QCursor>
#include <QString>
#include <QWidget>

#include "app/report/RunReport.h"
#include "app/run/RunPorts.h"
#include "filelist/BusyState.h"
#include "filelist/FileListView.h"

class QComboBox;
class QTimer;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace dw {

class StepTrap;

class CaptionProgressBar;
class ConversionJob;
class Dialogs;
class RunReportPanel;
class SlidePreviews;
class SettingsStore;

// What the main window needs from the program around it.
struct MainWindowServices {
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
    // Opens a picture in the desktop's viewer; tells the user a run has ended while the
    // window is not the active one. Unset: the desktop's own (DesktopNotice.h).
    std::function<void(const QString& file)> openFile = {};
    std::function<void(const QString& text)> notify = {};
};

// The program's main window: the file list, the buttons that fill it, the save options and
// the run. The run itself is attached with setRunHandlers; the window reads its choices for it
// (RunInputs) and shows its progress (RunProgress).
class MainWindow : public QWidget, public RunInputs, public RunProgress, public BusyState {
    Q_OBJECT

  public:
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the numbered start-up; false when the program is to end instead of showing it.
    bool startUp();
    // "Start Saving As JPG", and "Stop" (the same button, or Esc) while the run converts.
    void setRunHandlers(std::function<void()> start, std::function<void()> stop);
    // The run converts (true) or is over: the button reads "Stop" meanwhile.
    void showConverting(bool converting);
    // The run's job has started on these files: the report follows it.
    void followJob(ConversionJob* job, const QStringList& files);

    // The report panel beside the list (Ctrl+R).
    void showReport(bool shown);
    bool reportShown() const { return reportShown_; }
    const RunReport& report() const { return report_; }
    // The user's choice of boxes for the failures that follow a file's first one.
    bool followOnBoxes() const;
    // Where the first slide of the deck selected in the list comes from (none: no look).
    void setPreviews(SlidePreviews* previews);

  Q_SIGNALS:
    // The save mode, the output option or folder, or the quality was changed.
    void choicesChanged();

  public:
    // What the window's controls do.
    void closeProgram();
    void saveToFolderChosen();
    void saveBesideSourceChosen();
    void saveModeChosen();
    void qualityChanged();
    void folderTextChanged();
    void addFiles();
    void startSaving();
    void stopSaving();
    void chooseOutputFolder();
    void addFolder();
    void clearList();
    void addSampleFiles();

    // The busy (hourglass) pointer: set by the run and the folder scan, read by the list.
    bool isBusy() const override;
    void setBusy(bool busy) override;

    // RunInputs
    int listCount() override;
    QString listPathAt(int index) override;
    QString saveModeText() override;
    bool savesToFolder() override;
    bool savesBesideSource() override;
    QString folderText() override;
    quint8 quality() override;

    // RunProgress
    void setProgressValue(double percent) override;
    void setProgressCaption(const QString& caption) override;

    FileListView& fileList() { return *fileList_; }
    bool hasHandPointer() const { return hasHandPointer_; }
    bool skinApplied() const { return skinApplied_; }

    static QString qualityCaption(int value);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildListControls();
    void buildModeAndQuality();
    void buildOutputChoice();
    void buildRunControls();
    void startUpLook(StepTrap& trap);
    void restoreChoices(StepTrap& trap);
    FileListView* createListView();
    void connectHandlers();
    void applySkin();
    void loadHandPointer();
    void setOptionValue(QRadioButton* option, bool value);
    void setFolderBoxEnabled();
    void showHandPointer();
    void resetPointer();
    // Keys and what screen readers say (MainWindowKeys.cpp).
    void addShortcuts();
    void nameForScreenReaders();
    // Room and place (MainWindowPlace.cpp).
    void placeControls();
    void restorePlace();
    void storePlaceSoon();
    void storePlace();  // what is waiting to be written, now
    void writePlace();
    // The report (MainWindowReport.cpp).
    void buildReportPanel();
    void runEnded();
    void previewSelectedDeck();

    MainWindowServices services_;
    std::function<void()> startSavingHandler_;
    std::function<void()> stopSavingHandler_;
    bool converting_ = false;
    bool stopAsked_ = false;
    RunReport report_;
    RunReportPanel* reportPanel_ = nullptr;
    SlidePreviews* previews_ = nullptr;
    bool reportShown_ = false;
    QTimer* placeWriter_ = nullptr;
    QCursor handPointer_;
    bool hasHandPointer_ = false;
    bool skinApplied_ = false;

    FileListView* fileList_ = nullptr;
    QPushButton* addFilesButton_ = nullptr;
    QPushButton* addFolderButton_ = nullptr;
    QPushButton* clearListButton_ = nullptr;
    QPushButton* samplesButton_ = nullptr;
    QGroupBox* saveModeFrame_ = nullptr;
    QComboBox* saveModeBox_ = nullptr;
    QGroupBox* qualityFrame_ = nullptr;
    QSlider* qualitySlider_ = nullptr;
    QGroupBox* outputFrame_ = nullptr;
    QRadioButton* toFolderOption_ = nullptr;
    QGroupBox* folderFrame_ = nullptr;
    QLineEdit* folderEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QRadioButton* besideSourceOption_ = nullptr;
    QPushButton* startButton_ = nullptr;
    CaptionProgressBar* progressBar_ = nullptr;
};

}  // namespace dw
