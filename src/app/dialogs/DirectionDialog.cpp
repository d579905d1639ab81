/*
 * Builds the fixed-size "Image Option" dialog from twip positions, loads its colours, icon and
 * optional hand pointer in startUp, and records a direction only when OK is pressed. The OK
 * button's mouse moves go through eventFilter to show the hand pointer. Moves over bare dialog
 * space go through mouseMoveEvent to restore the arrow. Neither changes a busy pointer.
 */
#include "app/dialogs/DirectionDialog.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "app/look/ButtonFaceColour.h"
#include "app/look/CursorFile.h"
#include "app/look/Twips.h"
#include "app/look/WindowFont.h"
#include "report/Locations.h"
#include "report/StepTrap.h"
#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw {

DirectionDialog::DirectionDialog(Dialogs& dialogs, QString programFolder, QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      topToBottom_(new QRadioButton(QStringLiteral("Top to Bottom "), this)),
      leftToRight_(new QRadioButton(QStringLiteral("Left to Right"), this)),
      okButton_(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Image Option"));
    setFont(arialBold(9));
    // The size is fixed, so the twip-placed buttons never need to be laid out again.
    setFixedSize(twipsToPixels(3705), twipsToPixels(1215));
    setMouseTracking(true);

    // Set on each button too: a style sheet rule for a widget stops the dialog's font
    // from reaching it.
    topToBottom_->setFont(arialBold(9));
    leftToRight_->setFont(arialBold(9));
    topToBottom_->setObjectName(QStringLiteral("Option1"));
    topToBottom_->setGeometry(twipsRect(135, 180, 1635, 420));
    // Top to Bottom starts checked, so OK gives 1 unless the user picks the other button.
    topToBottom_->setChecked(true);
    leftToRight_->setObjectName(QStringLiteral("Option2"));
    leftToRight_->setGeometry(twipsRect(1935, 180, 1635, 420));
    okButton_->setObjectName(QStringLiteral("PushButton1"));
    okButton_->setGeometry(twipsRect(135, 675, 3465, 400));
    okButton_->setFont(arialBold(11.25));
    // As the default button, OK is pressed by Enter and so runs confirmDirection too.
    okButton_->setDefault(true);
    okButton_->setMouseTracking(true);
    // Lets this dialog see the button's mouse moves before the button handles them.
    okButton_->installEventFilter(this);

    setTabOrder(topToBottom_, leftToRight_);
    setTabOrder(leftToRight_, okButton_);

    connect(okButton_, &QPushButton::clicked, this, &DirectionDialog::confirmDirection);
}

void DirectionDialog::startUp() {
    // Each action runs inside the trap with its own step number under this location.
    StepTrap trap(dialogs_, location::kDirectionDialogStartUp);
    trap.step(100, [&] { applyButtonFaceColour(*this); });
    trap.step(102, [&] { setWindowIcon(QIcon(QStringLiteral(":/dapplewick/dapplewick.png"))); });
    const QString cursorFile = joinPath(programFolder_, QStringLiteral("HAND-M.CUR"));
    // The hand pointer is loaded only when the cursor file exists. hasHandPointer_ is set after
    // loadCursorFile returns, so a file it rejects leaves it false.
    if (trap.test(104, [&] { return pathExists(cursorFile); })) {
        trap.step(106, [&] {
            handPointer_ = loadCursorFile(cursorFile);
            hasHandPointer_ = true;
        });
    }
}

void DirectionDialog::confirmDirection() {
    StepTrap trap(dialogs_, location::kConfirmDirection);
    // The choice is stored before accept(), so whatever exec returns does not matter. If neither
    // button is checked, the choice stays empty and the dialog still closes.
    if (trap.test(100, [&] { return topToBottom_->isChecked(); })) {
        trap.step(102, [&] { choice_ = 1; });
    } else if (trap.test(104, [&] { return leftToRight_->isChecked(); })) {
        trap.step(106, [&] { choice_ = 2; });
    }
    trap.step(108, [&] { accept(); });
}

bool DirectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == okButton_ && event->type() == QEvent::MouseMove) {
        // Returning the base result keeps the event going on to the button.
        showHandPointer();  // the button still gets the move for its pressed look
    }
    return QDialog::eventFilter(watched, event);
}

void DirectionDialog::mouseMoveEvent(QMouseEvent* event) {
    // A null child means the pointer is over the dialog's own background, not over a control.
    if (childAt(event->position().toPoint()) == nullptr) {
        resetPointer();
    }
    QDialog::mouseMoveEvent(event);
}

void DirectionDialog::showHandPointer() {
    // A busy pointer is left alone so the wait remains visible.
    if (!isBusyPointer(cursor())) {
        // Without a loaded cursor file, the pointer over OK stays the ordinary arrow.
        setCursor(hasHandPointer_ ? handPointer_ : QCursor(Qt::ArrowCursor));
    }
}

void DirectionDialog::resetPointer() {
    if (!isBusyPointer(cursor())) {
        setCursor(Qt::ArrowCursor);
    }
}

}  // namespace dw
