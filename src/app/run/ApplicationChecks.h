#pragma once

#include "helpers/PresentationApp.h"

namespace dw {

class Dialogs;

// At start-up: can the presentation application be created? When not, shows the message that
// it is not installed, with the reason after it, and returns false; the caller (the window)
// then ends the program. Nothing else is reported.
bool checkPresentationAppStarts(PresentationAppFactory& factory, Dialogs& dialogs);

// Is a presentation application running whose default property is exactly
// "Microsoft PowerPoint"? Starts nothing; failures count as "no".
bool isPowerPointRunning(PresentationAppFactory& factory);

// At the start of a run: when one is running, asks whether to go on anyway. True means
// abandon the run. Failures of the question itself reach the caller's trap.
bool warnPowerPointOpen(PresentationAppFactory& factory, Dialogs& dialogs);

}  // namespace dw
