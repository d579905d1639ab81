#pragma once

#include <optional>

#include <QCursor>
#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;

namespace dw {

class Dialogs;

// "Image Option": asks in which direction the slides of a whole-presentation image are
// stitched. OK records 1 (top to bottom) or 2 (left to right) as its choice; closing the
// dialog any other way records nothing. Every showing is a new dialog, so it always opens
// with "Top to Bottom " selected.
class DirectionDialog : public QDialog {
    Q_OBJECT

  public:
    // dialogs: where failures are reported. programFolder: where HAND-M.CUR is looked for.
    DirectionDialog(Dialogs& dialogs, QString programFolder, QWidget* parent = nullptr);

    // Colours, icon and the hand pointer; call once before showing.
    void startUp();
    void confirmDirection();
    // What OK recorded: 1 top to bottom, 2 left to right; nothing when it was not pressed.
    std::optional<qint16> choice() const { return choice_; }

    bool hasHandPointer() const { return hasHandPointer_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void showHandPointer();
    void resetPointer();

    Dialogs& dialogs_;
    QString programFolder_;
    QRadioButton* topToBottom_;
    QRadioButton* leftToRight_;
    QPushButton* okButton_;
    QCursor handPointer_;
    bool hasHandPointer_ = false;
    std::optional<qint16> choice_;
};

}  // namespace dw
