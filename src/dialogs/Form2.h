#pragma once

#include <QCursor>
#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;

namespace dw {

class Dialogs;

// "Image Option": asks in which direction the slides of a whole-presentation image are
// stitched. OK stores 1 (top to bottom) or 2 (left to right) in CombineDirection(); closing
// the dialog any other way stores nothing. Every showing is a new dialog, so it always opens
// with "Top to Bottom " selected.
class Form2 : public QDialog {
    Q_OBJECT

  public:
    // dialogs: where failures are reported. programFolder: where HAND-M.CUR is looked for.
    Form2(Dialogs& dialogs, QString programFolder, QWidget* parent = nullptr);

    // Colours, icon and the hand pointer; call once before showing.
    void Form_Load();
    void PushButton1_Click();

    bool hasHandPointer() const { return hasHandPointer_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void PushButton1_MouseMove();
    void Form_MouseMove();

    Dialogs& dialogs_;
    QString programFolder_;
    QRadioButton* option1_;
    QRadioButton* option2_;
    QPushButton* pushButton1_;
    QCursor handPointer_;
    bool hasHandPointer_ = false;
};

}  // namespace dw
