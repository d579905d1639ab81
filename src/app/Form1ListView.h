#pragma once

// The file list widget Form1 shows as ListView1. Until the list of src/filelist is part of the
// build, a plain stand-in with the same surface keeps the window whole.

#include <functional>

#include <QMouseEvent>
#include <QString>
#include <QTreeWidget>

namespace dw {

class Dialogs;

class StandInListView : public QTreeWidget {
    Q_OBJECT

  public:
    StandInListView(Dialogs& dialogs, std::function<bool()> isBusy, QWidget* parent = nullptr);

    void AddToList(const QString& path);
    bool IsInList(const QString& path) const;
    int ListCount() const;
    QString ListPathAt(int index) const;
    void PushButton7_Click();

  Q_SIGNALS:
    void windowPointerReset();

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    Dialogs& dialogs_;
    std::function<bool()> isBusy_;
};

using Form1ListView = StandInListView;

}  // namespace dw
