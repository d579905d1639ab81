#pragma once

#include <QString>

namespace dw {

// The version of the LibreOffice whose program folder this is, as its About box shows it
// ("7.4.7.2"), read from its configuration (share/registry/main.xcd) without starting it;
// empty when it does not say.
QString libreOfficeVersion(const QString& programFolder);

}  // namespace dw
