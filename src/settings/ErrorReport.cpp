/*
 * Builds the text of an application error and hands it to the dialogs.
 */
#include "settings/ErrorReport.h"

#include "settings/Dialogs.h"

namespace dw {

QString SupportAddress() {
    return QStringLiteral(DW_SUPPORT_ADDRESS);
}

QString ApplicationErrorText(const QString& location, int step, const QString& description) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + SupportAddress();
}

void ReportApplicationError(Dialogs& dialogs, const QString& location, int step,
                            const QString& description) {
    dialogs.applicationError(ApplicationErrorText(location, step, description));
}

}  // namespace dw
