#pragma once

#include <vector>

#include <QString>

#include "report/FailureSink.h"

namespace dw {

// What kind of trouble a failed step was, for programs that act on it (the service's error
// codes and metrics) rather than show it. The descriptions stay what users read; this is how a
// program tells them apart.
enum class FailureCause {
    PasswordProtected,  // the deck needs a password
    NotAPresentation,   // a file of another kind (a text, a spreadsheet)
    Unreadable,         // damaged, empty, or in a format LibreOffice does not read
    NoSuchSlide,        // the slides asked for are not in the deck (or are all hidden)
    PictureTooLarge,    // a picture past what its format or the helper allows
    TooMuchMemory,      // the deck needs more memory than a helper may have
    TimedOut,           // the helper did not answer in time
    HelperLost,         // the helper died with the deck, also after a second try
    Unavailable,        // no helper can be started (LibreOffice missing, the system refuses)
    WriteFailed,        // a picture could not be written (a full disk)
    Stopped,            // the conversion was stopped
    Other,
};

// The cause of one failure, from its error number and the engine's and the helpers' fixed
// wording.
FailureCause causeOf(const StepFailure& failure);

// A stable word for it: "password_protected", "not_a_presentation" ...
QString causeCode(FailureCause cause);

// Every cause, in the order of the enumeration.
const std::vector<FailureCause>& allFailureCauses();

}  // namespace dw
