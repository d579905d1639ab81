#pragma once

#include <QString>
#include <QStringList>

namespace dw {

// The font families Office presentations ask for most: Latin ones first, then East Asian
// ones (whose text is Chinese, Japanese or Korean), for telling which families draw them here.
// Symbol fonts are left out: LibreOffice recodes their characters to OpenSymbol's, which a
// probe of letters does not show.
QStringList latinOfficeFamilies();
QStringList eastAsianOfficeFamilies();

}  // namespace dw
