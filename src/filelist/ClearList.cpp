/*
 * Runs the "Clear List" handler as step 100 of a StepTrap at location kClearList, so a throw while
 * emptying is reported there; a busy window keeps its entries.
 */
#include "filelist/ClearList.h"

#include "filelist/BusyState.h"
#include "filelist/FileList.h"
#include "report/Locations.h"
#include "report/StepTrap.h"

namespace dw {

void clearList(Dialogs& dialogs, FileList& list, const BusyState& busy) {
    StepTrap trap(dialogs, location::kClearList);
    trap.step(100, [&] {
        if (!busy.isBusy()) {
            list.removeAll();
        }
    });
}

}  // namespace dw
