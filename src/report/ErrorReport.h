#pragma once

#include <QString>

namespace dw {

class Dialogs;

// The address the report asks users to write to (set at build time).
QString supportAddress();

// description CR LF location "at line " step CR CR "Please email screenshot ..." address.
QString applicationErrorText(const QString& location, int step, const QString& description);

// Shows the one failure report and returns when the user has closed it.
void reportApplicationError(Dialogs& dialogs, const QString& location, int step,
                            const QString& description);

}  // namespace dw
