#include "filelist/ClearList.h"

#include "filelist/BusyState.h"
#include "filelist/FileList.h"
#include "settings/Locations.h"
#include "settings/StepTrap.h"

namespace dw {

void PushButton7_Click(Dialogs& dialogs, FileList& list, const BusyState& busy) {
    StepTrap trap(dialogs, location::kForm1PushButton7Click);
    trap.step(100, [&] {
        if (!busy.IsBusy()) {
            list.Clear();
        }
    });
}

}  // namespace dw
