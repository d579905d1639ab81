#include "app/run/ApplicationChecks.h"

#include <exception>

#include "dialogs/Dialogs.h"
#include "report/StepTrap.h"

namespace dw {

bool checkPresentationAppStarts(PresentationAppFactory& factory, Dialogs& dialogs) {
    bool created = false;
    QString reason;
    try {
        // Dropped at once: no quit, nothing used (a pooled helper goes back warm).
        created = factory.create(kPresentationClassName) != nullptr;
    } catch (...) {
        reason = StepTrap::descriptionOf(std::current_exception());
    }
    if (created)
        return true;
    // "PowerPoint" alone would send a user to the wrong shop: what is really missing (for
    // LibreOffice Impress, with how to install it) follows after an empty line.
    QString text = QStringLiteral(
        "PowerPoint is not installed on this computer. You need to have it installed to use "
        "this software without error.");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\r") + reason;
    dialogs.message(text);
    return false;
}

bool isPowerPointRunning(PresentationAppFactory& factory) {
    try {
        std::unique_ptr<PresentationApp> running = factory.attach(kPresentationClassName);
        return running && running->defaultProperty() == QStringLiteral("Microsoft PowerPoint");
    } catch (const std::exception&) {
        return false;
    }
}

bool warnPowerPointOpen(PresentationAppFactory& factory, Dialogs& dialogs) {
    if (!isPowerPointRunning(factory))
        return false;
    const QString text =
        QStringLiteral(
            "PowerPoint may be open. It is recommended that you close PowerPoint first.") +
        QLatin1Char('\r') +
        QStringLiteral("Use Ctrl+Alt+Del > Task Manager > POWERPNT.EXE if necessary.") +
        QStringLiteral("\r\n\r\n") + QStringLiteral("Would you like to proceed anyway?");
    return !dialogs.askYesNo(text);
}

}  // namespace dw
