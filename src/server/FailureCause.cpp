/*
 * Sorts a failed step into a FailureCause by its wording and error number, and gives each cause a
 * stable word for the service. causeOf checks the image-save prefix first, then searches the
 * description for each fixed phrase in table order, and only then falls back on the error number.
 * causeCode turns a cause into the word clients and metrics see, and allFailureCauses lists every
 * cause for code that must cover them all.
 */
#include "server/FailureCause.h"

#include <array>
#include <utility>

#include "report/Failure.h"

namespace dw {

namespace {

// The helpers' and the engine's fixed sentences, by the words that tell them apart. The
// helpers send only a description over their protocol, so their words are all there is to go
// by; tests produce each sentence from the code that writes it, so a change of wording is
// caught there.
struct Wording {
    const char* words;
    FailureCause cause;
};

// Entries are tried in order and the first phrase found anywhere in the description wins,
// case-sensitively: a text holding both "could not open \"" and "is protected by a password"
// counts as PasswordProtected.
constexpr std::array kWordings{
    Wording{"is protected by a password", FailureCause::PasswordProtected},
    Wording{"\" is not a presentation", FailureCause::NotAPresentation},
    Wording{"could not open \"", FailureCause::Unreadable},
    Wording{"could not be read", FailureCause::Unreadable},
    Wording{"could not be found", FailureCause::Unreadable},
    Wording{"changed while it was being", FailureCause::Unreadable},
    Wording{"was replaced while it was being", FailureCause::Unreadable},
    Wording{"The presentation has no slides.", FailureCause::NoSuchSlide},
    Wording{"The presentation has only ", FailureCause::NoSuchSlide},
    Wording{" does not exist; the presentation has ", FailureCause::NoSuchSlide},
    Wording{" is hidden in the slide show.", FailureCause::NoSuchSlide},
    Wording{"None of the slides asked for is in the presentation.", FailureCause::NoSuchSlide},
    Wording{"Every slide asked for is hidden in the slide show.", FailureCause::NoSuchSlide},
    Wording{"A picture cannot be ", FailureCause::PictureTooLarge},
    Wording{"needs more memory than allowed", FailureCause::TooMuchMemory},
    Wording{"Not enough memory for the slide picture.", FailureCause::TooMuchMemory},
    Wording{"did not answer within", FailureCause::TimedOut},
    Wording{"could not be opened again after the presentation application was lost",
            FailureCause::HelperLost},
    Wording{"The presentation application stopped unexpectedly.", FailureCause::HelperLost},
    Wording{"The presentation application has quit.", FailureCause::HelperLost},
    Wording{"LibreOffice Impress was not found", FailureCause::Unavailable},
    Wording{"LibreOffice was not found", FailureCause::Unavailable},
    Wording{"could not be started", FailureCause::Unavailable},
    Wording{"The presentation application is not available.", FailureCause::Unavailable},
    Wording{"The conversion was stopped.", FailureCause::Stopped},
};

// The picture writers' "Cannot save the image. GDI+ Error:N": 7 the file system refused,
// 11, 2 and 3 a picture too large to make.
FailureCause saveCause(const QString& description) {
    static const QString prefix = QStringLiteral("Cannot save the image. GDI+ Error:");
    // The caller has already matched the prefix, so what follows is the number: "Error:7" gives
    // WriteFailed, while "Error:11" or any other text gives PictureTooLarge.
    const QString rest = description.mid(prefix.size());
    if (rest.startsWith(QLatin1Char('7'))) {
        return FailureCause::WriteFailed;
    }
    return FailureCause::PictureTooLarge;
}

}  // namespace

FailureCause causeOf(const StepFailure& failure) {
    const QString& text = failure.description;
    // Tested before the table so save failures never fall to a phrase the save text might also
    // contain.
    if (text.startsWith(QStringLiteral("Cannot save the image. GDI+ Error:"))) {
        return saveCause(text);
    }
    for (const Wording& wording : kWordings) {
        if (text.contains(QLatin1String(wording.words))) {
            return wording.cause;
        }
    }
    // Numbers are consulted only when no wording matched; a description with a known phrase keeps
    // that phrase's cause.
    if (failure.number == kErrSubscript) {
        return FailureCause::NoSuchSlide;  // a slide number past the deck's
    }
    if (failure.number == kErrCannotCreateObject) {
        return FailureCause::Unavailable;
    }
    return FailureCause::Other;
}

// Each cause gets a word with underscores; TimedOut alone is renamed to helper_timed_out. Other,
// and any value outside the enumeration, fall through to conversion_failed.
QString causeCode(FailureCause cause) {
    switch (cause) {
        case FailureCause::PasswordProtected:
            return QStringLiteral("password_protected");
        case FailureCause::NotAPresentation:
            return QStringLiteral("not_a_presentation");
        case FailureCause::Unreadable:
            return QStringLiteral("unreadable");
        case FailureCause::NoSuchSlide:
            return QStringLiteral("no_such_slide");
        case FailureCause::PictureTooLarge:
            return QStringLiteral("picture_too_large");
        case FailureCause::TooMuchMemory:
            return QStringLiteral("too_much_memory");
        case FailureCause::TimedOut:
            return QStringLiteral("helper_timed_out");
        case FailureCause::HelperLost:
            return QStringLiteral("helper_lost");
        case FailureCause::Unavailable:
            return QStringLiteral("unavailable");
        case FailureCause::WriteFailed:
            return QStringLiteral("write_failed");
        case FailureCause::Stopped:
            return QStringLiteral("stopped");
        case FailureCause::Other:
            break;
    }
    return QStringLiteral("conversion_failed");
}

const std::vector<FailureCause>& allFailureCauses() {
    // Built once on the first call, and C++ makes that initialisation thread-safe. Other comes
    // last, as in the enumeration; a cause added to the enumeration has to be added here by hand.
    static const std::vector<FailureCause> causes = {
        FailureCause::PasswordProtected, FailureCause::NotAPresentation,
        FailureCause::Unreadable,        FailureCause::NoSuchSlide,
        FailureCause::PictureTooLarge,   FailureCause::TooMuchMemory,
        FailureCause::TimedOut,          FailureCause::HelperLost,
        FailureCause::Unavailable,       FailureCause::WriteFailed,
        FailureCause::Stopped,           FailureCause::Other};
    return causes;
}

}  // namespace dw
