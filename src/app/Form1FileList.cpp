// Where the main window meets its file list: the list widget and the buttons that fill and
// clear it.
#include "app/Form1.h"
#include "filelist/AddFilesDialog.h"
#include "filelist/FolderScan.h"
#include "settings/SettingsStore.h"

namespace dw {

Form1ListView* Form1::CreateListView() {
    return new Form1ListView(services_.dialogs, this, services_.programFolder, this);
}

void Form1::PushButton1_Click() {
    dw::PushButton1_Click(services_.dialogs, *ListView1);
}

void Form1::PushButton5_Click() {
    dw::PushButton5_Click(services_.dialogs, services_.settings, *ListView1, *this);
}

void Form1::PushButton7_Click() {
    ListView1->PushButton7_Click();
}

int Form1::ListCount() {
    return ListView1->ListCount();
}

QString Form1::ListPathAt(int index) {
    return ListView1->ListPathAt(index);
}

}  // namespace dw
