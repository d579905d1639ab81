// Where the main window meets its file list: the list widget and the buttons that fill and
// clear it.
#include "app/MainWindow.h"
#include "filelist/AddFilesDialog.h"
#include "filelist/FolderScan.h"
#include "settings/SettingsStore.h"

namespace dw {

FileListView* MainWindow::createListView() {
    return new FileListView(services_.dialogs, this, services_.programFolder, this);
}

void MainWindow::addFiles() {
    dw::addFiles(services_.dialogs, *fileList_);
}

void MainWindow::addFolder() {
    dw::addFolder(services_.dialogs, services_.settings, *this, fileList_->scans());
}

void MainWindow::clearList() {
    fileList_->clearList();
}

int MainWindow::listCount() {
    return fileList_->listCount();
}

QString MainWindow::listPathAt(int index) {
    return fileList_->listPathAt(index);
}

}  // namespace dw
