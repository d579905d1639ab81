/*
 * Builds the main window's controls at fixed twip positions, connects their signals to the named
 * handlers, and in Form_Load fills them from the settings store in numbered trap steps. Form_Load
 * ends with the installation check, whose result decides whether the window is shown. The handlers
 * are connected before Form_Load runs, so any value it sets that changes a control fires the same
 * handler a user's change would, and that handler writes the setting back. The pointer is also
 * kept here: moves over the background, the filtered buttons and frames, and the list choose the
 * hand or the arrow, but never while the pointer shows busy. Closing the window runs Form_Unload,
 * which ends the program.
 */
#include "app/Form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/CaptionProgressBar.h"
#include "conversion/SaveModes.h"
#include "dialogs/ButtonFaceColour.h"
#include "dialogs/CursorFile.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowFont.h"
#include "settings/Failure.h"
#include "settings/Locations.h"
#include "settings/SampleFiles.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "settings/StepTrap.h"
#include "util/ApplicationTitle.h"
#include "util/FileAttributes.h"
#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw {

namespace {

constexpr int kErrInvalidPropertyValue = 380;

const QString kListToolTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");

// Mouse tracking lets move events arrive without a pressed button, so the window's filter can set
// the hand pointer as soon as the pointer passes over the button.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFont(ArialBold(11.25));
    button->setMouseTracking(true);
    return button;
}

// Frames are tracked the same way, so moves over their bare area can bring back the arrow.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption,
                     const QRect& geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(geometry);
    frame->setMouseTracking(true);
    return frame;
}

// The skin counts only as a plain, visible file.
bool IsNormalFile(const QString& path) {
    // A result of -1 counts as no file; otherwise the file is rejected if any of the directory,
    // hidden or system bits is set.
    const int attributes = FileAttributes(path);
    return attributes != -1 && (attributes & (kAttrDirectory | kAttrHidden | kAttrSystem)) == 0;
}

}  // namespace

// The controls are built before the handlers are connected, so the values set while building
// (Option1 checked, the slider at 85) write no settings.
Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    BuildControls();
    ConnectHandlers();
}

Form1::~Form1() = default;

// For example, 85 gives "Output JPG image quality: 85%".
QString Form1::QualityCaption(int value) {
    return QStringLiteral("Output JPG image quality: ") + QString::number(value) + QLatin1Char('%');
}

void Form1::BuildControls() {
    setObjectName(QStringLiteral("Form1"));
    setFont(ArialBold(9));
    setFixedSize(TwipsToPixels(8040), TwipsToPixels(8475));
    setMouseTracking(true);

    ListView1 = CreateListView();
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(TwipsRect(120, 120, 7800, 2535));
    ListView1->setToolTip(kListToolTip);

    PushButton1 = MakeButton(this, "PushButton1", QStringLiteral("Add PowerPoint File/s"),
                             TwipsRect(120, 2750, 3840, 405));
    PushButton5 =
        MakeButton(this, "PushButton5", QStringLiteral("Add All PowerPoint Files In Folder"),
                   TwipsRect(4080, 2750, 3840, 405));
    PushButton7 = MakeButton(this, "PushButton7", QStringLiteral("Clear List"),
                             TwipsRect(120, 3260, 3840, 405));
    PushButton8 = MakeButton(this, "PushButton8", QStringLiteral("Load Sample/Example Files"),
                             TwipsRect(4080, 3260, 3840, 405));

    Frame2 =
        MakeFrame(this, "Frame2", QStringLiteral("Save Options"), TwipsRect(120, 3705, 7800, 780));
    // Only the width comes from twips; the height follows the combo's own size hint.
    Combo1 = new QComboBox(Frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setGeometry(TwipsToPixels(240), TwipsToPixels(300), TwipsToPixels(7275),
                        Combo1->sizeHint().height());

    Frame3 = MakeFrame(this, "Frame3", QStringLiteral("JPG Image Quality"),
                       TwipsRect(120, 4550, 7800, 885));
    Slider1 = new QSlider(Qt::Horizontal, Frame3);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setGeometry(TwipsRect(120, 240, 7560, 540));
    // The quality runs from 1 to 100 and starts at 85; Form_Load refuses a stored value outside
    // this range.
    Slider1->setRange(1, 100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(5);
    Slider1->setValue(85);

    Frame1 =
        MakeFrame(this, "Frame1", QStringLiteral("Save Option"), TwipsRect(120, 5490, 7800, 1815));
    // Option1 and Option2 share the parent Frame1, so auto-exclusivity makes them one group:
    // checking one clears the other.
    Option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(TwipsRect(240, 300, 3615, 255));
    Option1->setChecked(true);
    // Frame4, nested in Frame1, holds the folder box and its browse button, so the two are enabled
    // and disabled together.
    Frame4 = MakeFrame(Frame1, "Frame4", QString(), TwipsRect(480, 510, 6840, 810));
    Text3 = new QLineEdit(Frame4);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(TwipsRect(240, 300, 5670, 345));
    PushButton4 =
        MakeButton(Frame4, "PushButton4", QStringLiteral("..."), TwipsRect(6000, 300, 600, 345));
    Option2 = new QRadioButton(QStringLiteral("Save results in folder of original file"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(TwipsRect(240, 1410, 3615, 255));

    PushButton2 = MakeButton(this, "PushButton2", QStringLiteral("Start Saving As JPG"),
                             TwipsRect(120, 7430, 7800, 405));
    ProgressBar1 = new CaptionProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(TwipsRect(120, 7950, 7800, 405));
    ProgressBar1->setCaption(QStringLiteral("Progress Bar"));

    // With the filter, the window learns which button or frame a move is over; mouseMoveEvent
    // alone only acts on the bare background.
    for (QPushButton* button :
         {PushButton1, PushButton5, PushButton7, PushButton8, PushButton4, PushButton2}) {
        button->installEventFilter(this);
    }
    for (QGroupBox* frame : {Frame1, Frame2, Frame3, Frame4}) {
        frame->installEventFilter(this);
    }
}

void Form1::ConnectHandlers() {
    // toggled fires both for the option being cleared and for the one being checked; only the
    // newly checked one runs its handler, so one click gives one handler run.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            Option1_Click();
        }
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            Option2_Click();
        }
    });
    // Both the index signal and the text signal write the same stored index.
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::Combo1_Click);
    connect(Combo1, &QComboBox::editTextChanged, this, &Form1::Combo1_Change);
    connect(Slider1, &QSlider::valueChanged, this, &Form1::Slider1_Change);
    connect(Text3, &QLineEdit::textChanged, this, &Form1::Text3_Change);
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    // A move over the list, when not busy, resets the pointer to the arrow, as the background
    // does.
    connect(ListView1, &Form1ListView::windowPointerReset, this, &Form1::Form_MouseMove);
}

bool Form1::Form_Load() {
    // Every start-up action runs inside the trap under its own number and this location, in rising
    // order; test runs a check the same way and returns its result.
    StepTrap trap(services_.dialogs, location::kForm1FormLoad);
    const SettingsStore& settings = services_.settings;

    // The skin is applied only when x/o.cjs under the program folder is a plain, visible file.
    trap.step(100, [&] {
        if (IsNormalFile(JoinPath(JoinPath(services_.programFolder, QStringLiteral("x")),
                                  QStringLiteral("o.cjs")))) {
            ApplySkin();
        }
    });
    const QString handFile = JoinPath(services_.programFolder, QStringLiteral("HAND-M.CUR"));
    // hasHandPointer_ is set only after LoadCursorFile returns, so if loading fails the buttons
    // keep the arrow.
    if (trap.test(102, [&] { return PathExists(handFile); })) {
        trap.step(104, [&] {
            handPointer_ = LoadCursorFile(handFile);
            hasHandPointer_ = true;
        });
    }
    trap.step(108, [&] {
        // When the stored Snapshot value is empty, the sample files in the program folder are
        // recorded.
        if (settings.ReadSetting(QStringLiteral("Snapshot")).isEmpty()) {
            RecordSampleFiles(settings, services_.programFolder);
        }
    });
    trap.step(130, [&] {
        setWindowTitle(QString::fromUtf16(kProductName));
        setWindowIcon(QIcon(QStringLiteral(":/dapplewick/dapplewick.png")));
        SetApplicationTitle();
    });
    trap.step(132, [&] {
        ListView1->setColumnCount(1);
        ListView1->setHeaderLabels({QStringLiteral("PowerPoint File(s)")});
    });
    trap.step(134, [&] {
        // The column stays narrower than the list; the user widens it to read long paths.
        ListView1->header()->setStretchLastSection(false);
        ListView1->setColumnWidth(0, TwipsToPixels(6500));
    });

    // Filling the list selects nothing yet: the stored choice is applied at step 146.
    const QStringList modes = SaveModes();
    // Mode i runs as step 136 + 2i; for example, the third mode (i = 2) runs as step 140. The
    // blocker stops addItem from firing Combo1_Click. An empty combo would otherwise make the
    // first item current and write "0".
    for (int i = 0; i < modes.size(); ++i) {
        trap.step(136 + 2 * i, [&] {
            const QSignalBlocker quiet(Combo1);
            Combo1->addItem(modes.at(i));
            Combo1->setCurrentIndex(-1);
        });
    }
    // The stored index defaults to "0". With five modes, "2" selects the third and fires
    // Combo1_Click, which writes "2" again. "-1" leaves the combo as it is, so no signal fires,
    // while "7" throws Failure 380.
    trap.step(146, [&] {
        const int index =
            ToInteger16(settings.ReadSetting(QStringLiteral("Combo"), QStringLiteral("0")));
        if (index < -1 || index >= Combo1->count()) {
            throw Failure(QStringLiteral("Invalid property value"), kErrInvalidPropertyValue);
        }
        Combo1->setCurrentIndex(index);
    });
    trap.step(148, [&] {
        // When no Folder value is stored, the desktop folder is shown, and Text3_Change then
        // writes it as the stored Folder.
        const QString desktop = services_.desktopFolder();
        Text3->setText(settings.ReadSetting(QStringLiteral("Folder"), desktop));
    });
    trap.step(150, [&] {
        // The stored value defaults to "85". "70" moves the slider and fires Slider1_Change, which
        // writes "70" again; "0" or "101" throws Failure 380.
        const qint32 value =
            ToInteger32(settings.ReadSetting(QStringLiteral("Slider1"), QStringLiteral("85")));
        if (value < Slider1->minimum() || value > Slider1->maximum()) {
            throw Failure(QStringLiteral("Invalid property value"), kErrInvalidPropertyValue);
        }
        Slider1->setValue(value);
    });
    // The caption is set here because setValue emits nothing when the stored value equals the 85
    // already set, and the frame would then keep its build title.
    trap.step(152, [&] { Frame3->setTitle(QualityCaption(Slider1->value())); });
    trap.step(154, [&] {
        // If Option1 is stored False and Option2 True, step 154 clears Option1 and step 156 checks
        // Option2, which runs Option2_Click. If both are stored False, both end clear.
        SetOptionValue(Option1,
                       ToTruth(settings.ReadSetting(QStringLiteral("Option1"), TruthWord(true))));
    });
    trap.step(156, [&] {
        SetOptionValue(Option2,
                       ToTruth(settings.ReadSetting(QStringLiteral("Option2"), TruthWord(false))));
    });
    // Frame4 is set explicitly because the option handlers run only when a check state actually
    // changes.
    if (trap.test(158, [&] { return Option1->isChecked(); })) {
        trap.step(160, [&] { Frame4->setEnabled(true); });
    } else {
        trap.step(162, [&] { Frame4->setEnabled(false); });
    }
    // With no checkInstalled service, start-up counts as installed.
    bool installed = true;
    trap.step(164, [&] {
        if (services_.checkInstalled) {
            installed = services_.checkInstalled();
        }
    });
    return installed;
}

// The file is opened again here; if it cannot be opened, Failure 75 is thrown and skinApplied_
// stays false. The button face colour is applied before the file's text becomes the window's style
// sheet.
void Form1::ApplySkin() {
    const QString path =
        JoinPath(JoinPath(services_.programFolder, QStringLiteral("x")), QStringLiteral("o.cjs"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("Path/File access error"), 75);
    }
    ApplyButtonFaceColour(*this);
    setStyleSheet(QString::fromUtf8(file.readAll()));
    skinApplied_ = true;
}

// A value equal to the option's current state changes nothing, so no handler runs.
void Form1::SetOptionValue(QRadioButton* option, bool value) {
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

void Form1::setRunHandler(std::function<void()> pushButton2Click) {
    pushButton2Click_ = std::move(pushButton2Click);
}

// Until setRunHandler has been called, this button does nothing.
void Form1::PushButton2_Click() {
    if (pushButton2Click_) {
        pushButton2Click_();
    }
}

// The close is always accepted, after Form_Unload has run.
void Form1::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void Form1::Form_Unload() {
    // Nothing is saved here (every choice was written when it was made) and a run that is
    // still going is abandoned: the program ends now.
    if (services_.endProgram) {
        services_.endProgram();
    }
}

// --- The pointer: the hand over push buttons, the arrow over the background and the frames
// (Form_MouseMove, Frame1..Frame4_MouseMove, PushButtonN_MouseMove), never while busy. ---

bool Form1::IsBusy() const {
    // The busy state is the pointer shape itself; no separate flag is kept.
    return IsBusyPointer(cursor());
}

void Form1::SetBusy(bool busy) {
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

// While busy, the wait pointer stays. Without a loaded hand cursor, the buttons show the arrow.
void Form1::PushButton_MouseMove() {
    if (!IsBusy()) {
        setCursor(hasHandPointer_ ? handPointer_ : QCursor(Qt::ArrowCursor));
    }
}

void Form1::Form_MouseMove() {
    if (!IsBusy()) {
        setCursor(Qt::ArrowCursor);
    }
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    // Moves over controls that ignore them arrive here too; only the bare background counts.
    if (childAt(event->position().toPoint()) == nullptr) {
        Form_MouseMove();
    }
    QWidget::mouseMoveEvent(event);
}

// The cast to QMouseEvent holds because MouseMove events are mouse events. The base result is
// returned, so the watched widgets still get their events.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (qobject_cast<QPushButton*>(watched) != nullptr) {
            PushButton_MouseMove();
        } else if (auto* frame = qobject_cast<QGroupBox*>(watched)) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (frame->childAt(move->position().toPoint()) == nullptr) {
                Form_MouseMove();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace dw
