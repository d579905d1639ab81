#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "dialogs/Dialogs.h"

namespace dw {

class SettingsStore;

// The window's dialogs: Qt message boxes titled with the application title and no icon, the
// "Application Error" box with the warning icon, the input box, the file-open dialog, the
// folder chooser and the direction dialog, all modal over the owner window.
class QtDialogs : public Dialogs {
  public:
    // programFolder: where the direction dialog finds its hand pointer.
    explicit QtDialogs(QString programFolder, QWidget* owner = nullptr);

    void setOwner(QWidget* owner) { owner_ = owner; }
    // The file-open dialog opens where files were last chosen, also after a restart.
    void rememberOpenFolderIn(const SettingsStore& settings) { settings_ = &settings; }

    void message(const QString& text) override;
    bool askYesNo(const QString& text) override;
    void applicationError(const QString& reportText) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFiles(const QString& title, const QString& filter) override;
    QString pickFolder(const QString& prompt, const QString& startFolder) override;
    std::optional<qint16> chooseDirection() override;
    void openFolder(const QString& folder) override;

  private:
    QString programFolder_;
    QPointer<QWidget> owner_;
    const SettingsStore* settings_ = nullptr;
};

}  // namespace dw
