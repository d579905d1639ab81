/*
 * Builds the direction dialog from twip coordinates, stores the chosen direction on OK, and
 * manages the pointer. Form_Load and the click handler run each action as a numbered StepTrap
 * step, so a failure is reported through dialogs_ with its step. The hand cursor is loaded only
 * when HAND-M.CUR exists in the program folder. Mouse moves over the button, seen through the
 * event filter, show the hand or the arrow. Moves over the bare dialog restore the arrow. Neither
 * replaces a busy pointer.
 */
#include "dialogs/Form2.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "conversion/CombineDirection.h"
#include "dialogs/ButtonFaceColour.h"
#include "dialogs/CursorFile.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowFont.h"
#include "settings/Locations.h"
#include "settings/StepTrap.h"
#include "util/FileTests.h"
#include "util/Paths.h"

namespace dw {

Form2::Form2(Dialogs& dialogs, QString programFolder, QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      option1_(new QRadioButton(QStringLiteral("Top to Bottom "), this)),
      option2_(new QRadioButton(QStringLiteral("Left to Right"), this)),
      pushButton1_(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Image Option"));
    setFont(ArialBold(9));
    // 3705 twips gives (7410 + 15) / 30 = 247 pixels wide, and 1215 gives 81 high.
    setFixedSize(TwipsToPixels(3705), TwipsToPixels(1215));
    setMouseTracking(true);

    // Set on each button too: a style sheet rule for a widget stops the dialog's font
    // from reaching it.
    option1_->setFont(ArialBold(9));
    option2_->setFont(ArialBold(9));
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(TwipsRect(135, 180, 1635, 420));
    option1_->setChecked(true);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(TwipsRect(1935, 180, 1635, 420));
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(TwipsRect(135, 675, 3465, 400));
    pushButton1_->setFont(ArialBold(11.25));
    pushButton1_->setDefault(true);
    pushButton1_->setMouseTracking(true);
    // The filter lets the dialog see mouse moves over the button, which it would not otherwise
    // receive.
    pushButton1_->installEventFilter(this);

    setTabOrder(option1_, option2_);
    setTabOrder(option2_, pushButton1_);

    connect(pushButton1_, &QPushButton::clicked, this, &Form2::PushButton1_Click);
}

void Form2::Form_Load() {
    StepTrap trap(dialogs_, location::kForm2FormLoad);
    trap.step(100, [&] { ApplyButtonFaceColour(*this); });
    trap.step(102, [&] { setWindowIcon(QIcon(QStringLiteral(":/dapplewick/dapplewick.png"))); });
    const QString cursorFile = JoinPath(programFolder_, QStringLiteral("HAND-M.CUR"));
    // Without the file, hasHandPointer_ stays false and the button shows the plain arrow.
    if (trap.test(104, [&] { return PathExists(cursorFile); })) {
        trap.step(106, [&] {
            handPointer_ = LoadCursorFile(cursorFile);
            hasHandPointer_ = true;
        });
    }
}

void Form2::PushButton1_Click() {
    StepTrap trap(dialogs_, location::kForm2PushButton1Click);
    // Should neither option be checked, no direction is stored, yet the dialog is still accepted.
    if (trap.test(100, [&] { return option1_->isChecked(); })) {
        trap.step(102, [&] { CombineDirection() = 1; });
    } else if (trap.test(104, [&] { return option2_->isChecked(); })) {
        trap.step(106, [&] { CombineDirection() = 2; });
    }
    trap.step(108, [&] { accept(); });
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pushButton1_ && event->type() == QEvent::MouseMove) {
        PushButton1_MouseMove();  // the button still gets the move for its pressed look
    }
    return QDialog::eventFilter(watched, event);
}

void Form2::mouseMoveEvent(QMouseEvent* event) {
    // Only moves over the dialog itself, with no child under the pointer, reset the arrow; moves
    // over the radio buttons leave the pointer as it was.
    if (childAt(event->position().toPoint()) == nullptr) {
        Form_MouseMove();
    }
    QDialog::mouseMoveEvent(event);
}

void Form2::PushButton1_MouseMove() {
    // A busy pointer is left in place, so a wait cursor is not replaced by moving the mouse.
    if (!IsBusyPointer(cursor())) {
        setCursor(hasHandPointer_ ? handPointer_ : QCursor(Qt::ArrowCursor));
    }
}

void Form2::Form_MouseMove() {
    if (!IsBusyPointer(cursor())) {
        setCursor(Qt::ArrowCursor);
    }
}

}  // namespace dw
