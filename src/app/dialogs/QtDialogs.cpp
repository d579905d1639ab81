/*
 * Carries out the program's dialog requests with Qt widgets. showBox builds every message box:
 * line breaks added, plain text, modal across the application, and wide enough for its title. The
 * file-open dialog reads and writes its start folder through an optional SettingsStore, then hands
 * the chosen files to joinOpenSelection. chooseDirection passes this object to the DirectionDialog
 * so that it can report its own failures.
 */
#include "app/dialogs/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>

#include "app/OpenSelection.h"
#include "app/dialogs/DirectionDialog.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "util/ApplicationTitle.h"
#include "util/DesktopFolder.h"
#include "util/LineBreaks.h"

namespace dw {

namespace {

// Room for the title: a box as narrow as its text ("Done.") would have its title cut to "..."
// by the window manager, whose title bar also holds the window's icon and buttons.
constexpr int kTitleBarExtras = 180;

// A layout that is not a grid gets no spacer, and the box keeps Qt's own width.
void makeRoomForTitle(QMessageBox& box, const QString& title) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    // If the title measures 120 pixels in the system title font, the box is held at least 300
    // pixels wide.
    const int wanted = metrics.horizontalAdvance(title) + kTitleBarExtras;
    // The new row goes below every existing row and spans all columns, so the spacer widens the
    // box and never moves its contents.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A box with the given title, icon and buttons; returns the button pressed.
QMessageBox::StandardButton showBox(QWidget* owner, const QString& title, const QString& text,
                                    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, withLineBreaks(text), buttons, owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    makeRoomForTitle(box, title);
    box.setWindowModality(Qt::ApplicationModal);
    // Plain text keeps any "<" in a message, such as a file name, from being read as markup.
    box.setTextFormat(Qt::PlainText);
    // exec returns the standard button that closed the box.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QtDialogs::QtDialogs(QString programFolder, QWidget* owner)
    : programFolder_(std::move(programFolder)), owner_(owner) {}

void QtDialogs::message(const QString& text) {
    showBox(owner_, applicationTitle(), text, QMessageBox::NoIcon, QMessageBox::Ok);
}

bool QtDialogs::askYesNo(const QString& text) {
    // Any answer other than Yes, including closing the box, counts as No.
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
    // Cancel gives an empty string, the same as an accepted empty field.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

// The start folder is read only when a settings store was given; otherwise the dialog picks its
// own.
QString QtDialogs::openFiles(const QString& title, const QString& filter) {
    QString start;
    if (settings_ != nullptr) {
        start = settings_->readSetting(settingKey::kAddFilesFolder);
        if (!QFileInfo(start).isDir()) {
            start.clear();  // gone since: the dialog chooses, as it does at first
        }
    }
    const QStringList files =
        QFileDialog::getOpenFileNames(owner_, title, start, fileDialogFilter(filter));
    // A cancelled dialog returns no files and leaves the remembered folder as it was.
    if (settings_ != nullptr && !files.isEmpty()) {
        settings_->writeSetting(settingKey::kAddFilesFolder,
                                QFileInfo(files.front()).absolutePath());
    }
    // The folder is stored before this call, so a selection too long for the buffer still moves
    // the next start folder.
    return joinOpenSelection(files);
}

QString QtDialogs::pickFolder(const QString& prompt, const QString& startFolder) {
    // With no start folder the chooser opens at the top the user sees first: the desktop.
    const QString folder = QFileDialog::getExistingDirectory(
        owner_, prompt, startFolder.isEmpty() ? getDesktopFolder() : startFolder);
    // A cancelled chooser returns an empty string, and it stays empty.
    return QDir::toNativeSeparators(folder);
}

std::optional<qint16> QtDialogs::chooseDirection() {
    // A new dialog each time, so the default direction and an empty choice come back on every
    // call.
    DirectionDialog dialog(*this, programFolder_, owner_);
    // startUp has to run before exec so that the colours and pointer are in place when the dialog
    // shows.
    dialog.startUp();
    dialog.exec();
    return dialog.choice();
}

void QtDialogs::openFolder(const QString& folder) {
    // Whether the desktop managed to open the folder is not checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace dw
