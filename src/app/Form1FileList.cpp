// Where the main window meets its file list: the list widget and the buttons that fill and
// clear it. This is the one place to change when the list widget changes.
#include "app/Form1.h"
#include "settings/Dialogs.h"

namespace dw {

Form1ListView* Form1::CreateListView() {
    return new Form1ListView(
        services_.dialogs, [this] { return IsBusy(); }, this);
}

void Form1::PushButton1_Click() {}

void Form1::PushButton5_Click() {}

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
