#include "app/dialogs/QtDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/OpenSelection.h"
#include "app/dialogs/DirectionDialog.h"
#include "util/ApplicationTitle.h"
#include "util/DesktopFolder.h"
#include "util/LineBreaks.h"

namespace dw {

namespace {

// A box with the given title, icon and buttons; returns the button pressed.
QMessageBox::StandardButton showBox(QWidget* owner, const QString& title, const QString& text,
                                    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, withLineBreaks(text), buttons, owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QtDialogs::QtDialogs(QString programFolder, QWidget* owner)
    : programFolder_(std::move(programFolder)), owner_(owner) {}

void QtDialogs::message(const QString& text) {
    showBox(owner_, applicationTitle(), text, QMessageBox::NoIcon, QMessageBox::Ok);
}

bool QtDialogs::askYesNo(const QString& text) {
    return showBox(owner_, applicationTitle(), text, QMessageBox::NoIcon,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::applicationError(const QString& reportText) {
    showBox(owner_, QStringLiteral("Application Error"), reportText, QMessageBox::Warning,
            QMessageBox::Ok);
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText) {
    QInputDialog dialog(owner_);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    dialog.setLabelText(withLineBreaks(prompt));
    dialog.setTextValue(defaultText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString QtDialogs::openFiles(const QString& title, const QString& filter) {
    const QStringList files =
        QFileDialog::getOpenFileNames(owner_, title, QString(), fileDialogFilter(filter));
    return joinOpenSelection(files);
}

QString QtDialogs::pickFolder(const QString& prompt, const QString& startFolder) {
    // With no start folder the chooser opens at the top the user sees first: the desktop.
    const QString folder = QFileDialog::getExistingDirectory(
        owner_, prompt, startFolder.isEmpty() ? getDesktopFolder() : startFolder);
    return QDir::toNativeSeparators(folder);
}

std::optional<qint16> QtDialogs::chooseDirection() {
    DirectionDialog dialog(*this, programFolder_, owner_);
    dialog.startUp();
    dialog.exec();
    return dialog.choice();
}

void QtDialogs::openFolder(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace dw
