/*
 * Builds the text of the Application Error report and hands it to Dialogs; ReportBoxes routes each
 * StepFailure through the same path.
 */
#include "report/ErrorReport.h"

#include "dialogs/Dialogs.h"
#include "report/FailureSink.h"

namespace dw {

QString supportAddress() {
    return QStringLiteral(DW_SUPPORT_ADDRESS);
}

QString applicationErrorText(const QString& location, int step, const QString& description) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + supportAddress();
}

void reportApplicationError(Dialogs& dialogs, const QString& location, int step,
                            const QString& description) {
    dialogs.applicationError(applicationErrorText(location, step, description));
}

QString StepFailure::procedure() const {
    // Trimming drops the trailing blank before the last dot-separated part is taken: "in
    // ….Form1.PushButton2_Click " gives "PushButton2_Click".
    return location.trimmed().section(QLatin1Char('.'), -1);
}

void ReportBoxes::report(const StepFailure& failure) {
    reportApplicationError(dialogs_, failure.location, failure.step, failure.description);
}

}  // namespace dw
