#pragma once

#include <QString>

namespace dw {

// Whether two family names name the same family the way fontconfig and LibreOffice match
// them: case and spaces do not count ("Times New Roman", "TimesNewRoman", "times new roman"),
// and OpenSymbol's old name StarSymbol is OpenSymbol.
bool sameFamily(const QString& a, const QString& b);

// Whether text asked for in family requested keeps its line breaks when drawn with family
// used: the families made with the same measures as another (Carlito for Calibri, Caladea
// for Cambria, Liberation Sans, Arimo or Nimbus Sans for Arial and Helvetica, Liberation
// Serif for Times New Roman, Liberation Mono for Courier New, and the rest fontconfig knows
// as metric aliases), and the symbol fonts whose characters LibreOffice maps one by one to
// OpenSymbol (Wingdings, Webdings, Symbol ...). The same family is compatible too.
bool metricCompatible(const QString& requested, const QString& used);

}  // namespace dw
