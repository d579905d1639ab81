// The main window's keys and what screen readers are told; the captions stay as they are.
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

#include "app/CaptionProgressBar.h"
#include "app/MainWindow.h"

namespace dw {

void MainWindow::addShortcuts() {
    const auto bind = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::addFiles);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &MainWindow::addFolder);
    // Start, and Stop while a run converts: what the button does.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Return), &MainWindow::startSaving);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Enter), &MainWindow::startSaving);
    bind(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { showReport(!reportShown_); });

    addFilesButton_->setToolTip(QStringLiteral("Ctrl+O"));
    addFolderButton_->setToolTip(QStringLiteral("Ctrl+Shift+O"));
    startButton_->setToolTip(QStringLiteral("Ctrl+Return"));
}

void MainWindow::nameForScreenReaders() {
    fileList_->setAccessibleName(QStringLiteral("Presentations to convert"));
    folderEdit_->setAccessibleName(QStringLiteral("Output folder"));
    browseButton_->setAccessibleName(QStringLiteral("Choose the output folder"));
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    qualitySlider_->setAccessibleName(QStringLiteral("JPG image quality"));
}

}  // namespace dw
