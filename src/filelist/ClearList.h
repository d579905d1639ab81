#pragma once

namespace dw {

class BusyState;
class Dialogs;
class FileList;

// "Clear List": empties the list unless the window is busy. The whole handler
// is step 100 of its trap.
void clearList(Dialogs& dialogs, FileList& list, const BusyState& busy);

}  // namespace dw
