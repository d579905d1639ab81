#pragma once

namespace dw {

class BusyState;
class Dialogs;
class FileList;

// "Clear List" (PushButton7): empties the list unless the window is busy. The whole handler
// is step 100 of its trap.
void PushButton7_Click(Dialogs& dialogs, FileList& list, const BusyState& busy);

}  // namespace dw
