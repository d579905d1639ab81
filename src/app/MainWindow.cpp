/*
 * Builds the main window's controls at fixed designed places, wires their signals, and runs the
 * numbered start-up that restores the look and the last session's choices before the window is
 * placed. Construction only makes and connects widgets; startUp must follow, and it restores
 * settings through the same controls whose handlers write settings, so a restored choice that
 * changes a control is stored again. The run is attached from outside through setRunHandlers, and
 * showConverting turns the one start button into a stop button. Mouse tracking on the window, its
 * buttons and frames, with an event filter on the latter two, drives the hand and arrow pointers,
 * and a busy pointer overrides both.
 */
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/CaptionProgressBar.h"
#include "app/look/ButtonFaceColour.h"
#include "app/look/CursorFile.h"
#include "app/look/FormPlaces.h"
#include "app/look/Twips.h"
#include "app/look/WindowFont.h"
#include "job/SaveModes.h"
#include "report/Failure.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "settings/SampleFiles.h"
#include "settings/SettingKeys.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "util/ApplicationTitle.h"
#include "util/FileAttributes.h"
#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw {

namespace {

// The error number carried by each Failure thrown when a stored save mode or quality falls outside
// its control's range.
constexpr int kErrInvalidPropertyValue = 380;

// The start button shows one of these two captions, and showConverting swaps them.
const QString kStartCaption = QStringLiteral("Start Saving As JPG");
const QString kStopCaption = QStringLiteral("Stop");

const QString kListToolTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");

// Every push button gets the bold font and mouse tracking. Tracking lets plain moves, with no
// mouse button held, reach the window's event filter so the hand pointer can show.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFont(arialBold(11.25));
    button->setMouseTracking(true);
    // Return and Enter press a button that has the focus, as Space does.
    button->setAutoDefault(true);
    return button;
}

// Frames track the mouse too, so moves over their bare area reach the event filter and reset the
// pointer.
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption,
                     const QRect& geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(geometry);
    frame->setMouseTracking(true);
    return frame;
}

// The skin counts only as a plain, visible file.
bool isNormalFile(const QString& path) {
    // -1 is taken as no readable attributes, so a missing path fails. A directory, hidden or
    // system entry fails on its attribute bits.
    const int attributes = fileAttributes(path);
    return attributes != -1 && (attributes & (kAttrDirectory | kAttrHidden | kAttrSystem)) == 0;
}

}  // namespace

// Every widget is built before the handlers are connected, so the values set while building (the
// checked folder option, quality 85) write no settings. Shortcuts and accessible names need the
// widgets to exist first.
MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    buildControls();
    buildReportPanel();
    connectHandlers();
    addShortcuts();
    nameForScreenReaders();
}

MainWindow::~MainWindow() = default;

QString MainWindow::qualityCaption(int value) {
    return QStringLiteral("Output JPG image quality: ") + QString::number(value) + QLatin1Char('%');
}

void MainWindow::buildControls() {
    setObjectName(QStringLiteral("Form1"));
    setFont(arialBold(9));
    // The designed size at first; the list and the report take whatever room is added.
    resize(FormPlaces::kDesigned);
    // The minimum without the report panel, matching reportShown_ starting false. restorePlace and
    // showReport raise it when the panel is shown.
    setMinimumSize(FormPlaces::leastSize(false));
    setMouseTracking(true);

    buildListControls();
    buildModeAndQuality();
    buildOutputChoice();
    buildRunControls();
    // The hand pointer over buttons and frames.
    for (QPushButton* button : {addFilesButton_, addFolderButton_, clearListButton_, samplesButton_,
                                browseButton_, startButton_}) {
        // A MouseMove on any of these buttons shows the hand pointer in eventFilter.
        button->installEventFilter(this);
    }
    for (QGroupBox* frame : {outputFrame_, saveModeFrame_, qualityFrame_, folderFrame_}) {
        // On a frame, a move over its bare area resets the pointer to the arrow.
        frame->installEventFilter(this);
    }
}

void MainWindow::buildListControls() {
    fileList_ = createListView();
    fileList_->setObjectName(QStringLiteral("ListView1"));
    fileList_->setGeometry(twipsRect(120, 120, 7800, 2535));
    fileList_->setToolTip(kListToolTip);
    fileList_->setTextElideMode(Qt::ElideMiddle);  // a long path still shows its file name

    addFilesButton_ = makeButton(this, "PushButton1", QStringLiteral("Add PowerPoint File/s"),
                                 twipsRect(120, 2750, 3840, 405));
    addFolderButton_ =
        makeButton(this, "PushButton5", QStringLiteral("Add All PowerPoint Files In Folder"),
                   twipsRect(4080, 2750, 3840, 405));
    clearListButton_ = makeButton(this, "PushButton7", QStringLiteral("Clear List"),
                                  twipsRect(120, 3260, 3840, 405));
    samplesButton_ = makeButton(this, "PushButton8", QStringLiteral("Load Sample/Example Files"),
                                twipsRect(4080, 3260, 3840, 405));
}

void MainWindow::buildModeAndQuality() {
    saveModeFrame_ =
        makeFrame(this, "Frame2", QStringLiteral("Save Options"), twipsRect(120, 3705, 7800, 780));
    saveModeBox_ = new QComboBox(saveModeFrame_);
    saveModeBox_->setObjectName(QStringLiteral("Combo1"));
    saveModeBox_->setEditable(false);
    // The height comes from the combo's own size hint rather than a designed twips value, so the
    // box fits its font.
    saveModeBox_->setGeometry(twipsToPixels(240), twipsToPixels(300), twipsToPixels(7275),
                              saveModeBox_->sizeHint().height());

    qualityFrame_ = makeFrame(this, "Frame3", QStringLiteral("JPG Image Quality"),
                              twipsRect(120, 4550, 7800, 885));
    qualitySlider_ = new QSlider(Qt::Horizontal, qualityFrame_);
    qualitySlider_->setObjectName(QStringLiteral("Slider1"));
    qualitySlider_->setGeometry(twipsRect(120, 240, 7560, 540));
    // restoreChoices checks a stored quality against this range, and quality() relies on it to fit
    // a byte.
    qualitySlider_->setRange(1, 100);
    qualitySlider_->setSingleStep(1);
    qualitySlider_->setPageStep(5);
    qualitySlider_->setTickPosition(QSlider::TicksBelow);
    qualitySlider_->setTickInterval(5);
    // Because the slider starts at 85, a stored 85 later emits no valueChanged. That is why
    // restoreChoices sets the frame title itself at step 152.
    qualitySlider_->setValue(85);
}

void MainWindow::buildOutputChoice() {
    outputFrame_ =
        makeFrame(this, "Frame1", QStringLiteral("Save Option"), twipsRect(120, 5490, 7800, 1815));
    toFolderOption_ =
        new QRadioButton(QStringLiteral("Save results to this folder:"), outputFrame_);
    toFolderOption_->setObjectName(QStringLiteral("Option1"));
    toFolderOption_->setGeometry(twipsRect(240, 300, 3615, 255));
    // This is checked before connectHandlers, so no setting is written for it. Both radio buttons
    // have outputFrame_ as parent, which makes them exclusive of each other.
    toFolderOption_->setChecked(true);
    // The folder edit and the browse button sit in this inner frame, so one setEnabled call covers
    // both.
    folderFrame_ = makeFrame(outputFrame_, "Frame4", QString(), twipsRect(480, 510, 6840, 810));
    folderEdit_ = new QLineEdit(folderFrame_);
    folderEdit_->setObjectName(QStringLiteral("Text3"));
    folderEdit_->setGeometry(twipsRect(240, 300, 5670, 345));
    browseButton_ = makeButton(folderFrame_, "PushButton4", QStringLiteral("..."),
                               twipsRect(6000, 300, 600, 345));
    besideSourceOption_ =
        new QRadioButton(QStringLiteral("Save results in folder of original file"), outputFrame_);
    besideSourceOption_->setObjectName(QStringLiteral("Option2"));
    besideSourceOption_->setGeometry(twipsRect(240, 1410, 3615, 255));
}

void MainWindow::buildRunControls() {
    startButton_ = makeButton(this, "PushButton2", kStartCaption, twipsRect(120, 7430, 7800, 405));
    progressBar_ = new CaptionProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setGeometry(twipsRect(120, 7950, 7800, 405));
    progressBar_->setCaption(QStringLiteral("Progress Bar"));
}

void MainWindow::connectHandlers() {
    // Only the newly checked option acts on toggled. The option being cleared also emits
    // toggled(false), which is ignored, so each switch writes the settings once.
    connect(toFolderOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            saveToFolderChosen();
        }
    });
    connect(besideSourceOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            saveBesideSourceChosen();
        }
    });
    connect(saveModeBox_, &QComboBox::currentIndexChanged, this, &MainWindow::saveModeChosen);
    connect(qualitySlider_, &QSlider::valueChanged, this, &MainWindow::qualityChanged);
    connect(folderEdit_, &QLineEdit::textChanged, this, &MainWindow::folderTextChanged);
    // A run in progress takes each choice from its next file (the quality from its next
    // picture) on.
    connect(toFolderOption_, &QRadioButton::toggled, this, &MainWindow::choicesChanged);
    connect(saveModeBox_, &QComboBox::currentIndexChanged, this, &MainWindow::choicesChanged);
    connect(qualitySlider_, &QSlider::valueChanged, this, &MainWindow::choicesChanged);
    connect(folderEdit_, &QLineEdit::textChanged, this, &MainWindow::choicesChanged);
    connect(addFilesButton_, &QPushButton::clicked, this, &MainWindow::addFiles);
    connect(startButton_, &QPushButton::clicked, this, &MainWindow::startSaving);
    connect(browseButton_, &QPushButton::clicked, this, &MainWindow::chooseOutputFolder);
    connect(addFolderButton_, &QPushButton::clicked, this, &MainWindow::addFolder);
    connect(clearListButton_, &QPushButton::clicked, this, &MainWindow::clearList);
    connect(samplesButton_, &QPushButton::clicked, this, &MainWindow::addSampleFiles);
    // The list asks for the arrow pointer through this signal, and resetPointer leaves a busy
    // pointer alone.
    connect(fileList_, &FileListView::windowPointerReset, this, &MainWindow::resetPointer);
}

// Each step runs through the trap under its number and this location.
bool MainWindow::startUp() {
    StepTrap trap(services_.dialogs, location::kMainWindowStartUp);
    startUpLook(trap);
    restoreChoices(trap);
    bool installed = true;
    // An unset checkInstalled counts as installed. Only a false result skips restorePlace.
    trap.step(164, [&] {
        if (services_.checkInstalled) {
            installed = services_.checkInstalled();
        }
    });
    if (installed) {
        restorePlace();
    }
    return installed;
}

// The skin, the pointer, the samples' record, the titles and the list's column.
void MainWindow::startUpLook(StepTrap& trap) {
    const SettingsStore& settings = services_.settings;
    // The skin is applied only when the style file is a plain, visible file. A directory or a
    // hidden file by that name leaves the default look.
    trap.step(100, [&] {
        if (isNormalFile(joinPath(joinPath(services_.programFolder, QStringLiteral("x")),
                                  QStringLiteral("o.cjs")))) {
            applySkin();
        }
    });
    const QString handFile = joinPath(services_.programFolder, QStringLiteral("HAND-M.CUR"));
    // The test and the load are separate steps. hasHandPointer_ is set only after the load
    // returns, so a load that throws leaves showHandPointer using the arrow.
    if (trap.test(102, [&] { return pathExists(handFile); })) {
        trap.step(104, [&] {
            handPointer_ = loadCursorFile(handFile);
            hasHandPointer_ = true;
        });
    }
    trap.step(108, [&] {
        // The samples are recorded only while the snapshot setting reads empty, that is, on a
        // start with none stored.
        if (settings.readSetting(settingKey::kSampleSnapshot).isEmpty()) {
            recordSampleFiles(settings, services_.programFolder);
        }
    });
    trap.step(130, [&] {
        setWindowTitle(QString::fromUtf16(kProductName));
        setWindowIcon(QIcon(QStringLiteral(":/dapplewick/dapplewick.png")));
        setApplicationTitle();
    });
    trap.step(132, [&] {
        fileList_->setColumnCount(1);
        fileList_->setHeaderLabels({QStringLiteral("PowerPoint File(s)")});
    });
    trap.step(134, [&] {
        // The column stays narrower than the list; the user widens it to read long paths.
        fileList_->header()->setStretchLastSection(false);
        fileList_->setColumnWidth(0, twipsToPixels(6500));
    });
}

// The choices of the last session, each step as it was stored.
void MainWindow::restoreChoices(StepTrap& trap) {
    const SettingsStore& settings = services_.settings;
    // Filling the list selects nothing yet: the stored choice is applied at step 146.
    const QStringList modes = saveModes();
    for (int i = 0; i < modes.size(); ++i) {
        // Each mode gets its own even-numbered step: modes 0, 1 and 2 run as steps 136, 138 and
        // 140.
        trap.step(136 + 2 * i, [&] {
            // Signals are blocked, so when the first item is added and the combo box selects it on
            // its own, no save mode is written. setCurrentIndex(-1) then clears that selection.
            const QSignalBlocker quiet(saveModeBox_);
            saveModeBox_->addItem(modes.at(i));
            saveModeBox_->setCurrentIndex(-1);
        });
    }
    trap.step(146, [&] {
        // A stored -1 means no selection and passes the check, and an absent key reads as 0. With
        // three modes, for example, a stored 3 throws. Signals are not blocked here, so a changed
        // index is written back through saveModeChosen.
        const int index =
            toInteger16(settings.readSetting(settingKey::kSaveMode, QStringLiteral("0")));
        if (index < -1 || index >= saveModeBox_->count()) {
            throw Failure(QStringLiteral("Invalid property value"), kErrInvalidPropertyValue);
        }
        saveModeBox_->setCurrentIndex(index);
    });
    trap.step(148, [&] {
        const QString desktop = services_.desktopFolder();
        // An absent folder falls back to the desktop folder. setText emits textChanged, so a
        // changed text is written back through folderTextChanged and the default becomes stored.
        folderEdit_->setText(settings.readSetting(settingKey::kOutputFolder, desktop));
    });
    trap.step(150, [&] {
        // An absent key reads as 85. A stored 150, for example, is above the slider maximum of 100
        // and throws.
        const qint32 value =
            toInteger32(settings.readSetting(settingKey::kQuality, QStringLiteral("85")));
        if (value < qualitySlider_->minimum() || value > qualitySlider_->maximum()) {
            throw Failure(QStringLiteral("Invalid property value"), kErrInvalidPropertyValue);
        }
        qualitySlider_->setValue(value);
    });
    // This step is needed because a restored 85, equal to the built value, emits no valueChanged
    // and so never reaches qualityChanged.
    trap.step(152, [&] { qualityFrame_->setTitle(qualityCaption(qualitySlider_->value())); });
    trap.step(154, [&] {
        // The folder option starts checked, so restoring True emits nothing. Restoring False
        // clears it with toggled(false), which writes nothing. The next step's True then checks
        // the other option, whose handler writes both settings.
        setOptionValue(toFolderOption_,
                       toTruth(settings.readSetting(settingKey::kSaveToFolder, truthWord(true))));
    });
    trap.step(156, [&] {
        setOptionValue(besideSourceOption_, toTruth(settings.readSetting(
                                                settingKey::kSaveBesideSource, truthWord(false))));
    });
    // If both stored values are False, neither option is checked and no toggled(true) handler has
    // run. This test then disables the folder box.
    if (trap.test(158, [&] { return toFolderOption_->isChecked(); })) {
        trap.step(160, [&] { folderFrame_->setEnabled(true); });
    } else {
        trap.step(162, [&] { folderFrame_->setEnabled(false); });
    }
}

void MainWindow::applySkin() {
    const QString path =
        joinPath(joinPath(services_.programFolder, QStringLiteral("x")), QStringLiteral("o.cjs"));
    QFile file(path);
    // A style file that cannot be opened throws out of the step that called applySkin.
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("Path/File access error"), 75);
    }
    // The button face colour is applied before the style sheet. skinApplied_ is set only after
    // both succeed.
    applyButtonFaceColour(*this);
    setStyleSheet(QString::fromUtf8(file.readAll()));
    skinApplied_ = true;
}

void MainWindow::setOptionValue(QRadioButton* option, bool value) {
    if (value) {
        option->setChecked(true);  // its click handler runs, as a user's click would
        return;
    }
    // A selected option of a group cannot be cleared directly; a stored False must still
    // leave it clear.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void MainWindow::setRunHandlers(std::function<void()> start, std::function<void()> stop) {
    startSavingHandler_ = std::move(start);
    stopSavingHandler_ = std::move(stop);
}

// One button serves both ways. Only showConverting changes converting_, so the button's caption
// and the choice made here stay in step.
void MainWindow::startSaving() {
    if (converting_) {
        stopSaving();
    } else if (startSavingHandler_) {
        startSavingHandler_();
    }
}

void MainWindow::stopSaving() {
    // stopAsked_ is set only when a stop is actually handed on. With no run or no stop handler,
    // nothing happens.
    if (converting_ && stopSavingHandler_) {
        stopAsked_ = true;
        stopSavingHandler_();
    }
}

void MainWindow::showConverting(bool converting) {
    // Ending the run (false) also calls runEnded for the report.
    converting_ = converting;
    startButton_->setText(converting ? kStopCaption : kStartCaption);
    if (!converting) {
        runEnded();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Esc is consumed only during a run. Otherwise it goes to QWidget as usual.
    if (event->key() == Qt::Key_Escape && converting_) {
        stopSaving();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    storePlace();  // the last move or resize, not yet written
    // This comes after storePlace because endProgram ends the program, and a place still waiting
    // on the timer would never be written.
    closeProgram();
    event->accept();
}

void MainWindow::closeProgram() {
    // Nothing is saved here (every choice was written when it was made) and a run that is
    // still going is abandoned: the program ends now.
    if (services_.endProgram) {
        services_.endProgram();
    }
}

// --- The pointer: the hand over push buttons, the arrow over the background and the frames,
// never while busy. ---

bool MainWindow::isBusy() const {
    // Busy is read back from the window's own cursor, so setBusy and the pointer methods share no
    // separate flag.
    return isBusyPointer(cursor());
}

void MainWindow::setBusy(bool busy) {
    // Turning busy off sets the arrow, not the hand pointer. The next move over a button brings
    // the hand back.
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

void MainWindow::showHandPointer() {
    if (!isBusy()) {
        // Without a loaded hand cursor, the arrow is shown instead.
        setCursor(hasHandPointer_ ? handPointer_ : QCursor(Qt::ArrowCursor));
    }
}

void MainWindow::resetPointer() {
    if (!isBusy()) {
        setCursor(Qt::ArrowCursor);
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves over controls that ignore them arrive here too; only the bare background counts.
    if (childAt(event->position().toPoint()) == nullptr) {
        resetPointer();
    }
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // Over any watched push button the hand shows. Over a frame, only its bare area resets to
        // the arrow, so a move over a child such as the browse button inside folderFrame_ is left
        // to that child's own filtering.
        if (qobject_cast<QPushButton*>(watched) != nullptr) {
            showHandPointer();
        } else if (auto* frame = qobject_cast<QGroupBox*>(watched)) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (frame->childAt(move->position().toPoint()) == nullptr) {
                resetPointer();
            }
        }
    }
    // The base filter returns false, so every move still reaches the watched widget.
    return QWidget::eventFilter(watched, event);
}

}  // namespace dw
