/*
 * Two fixed lists of family names, each returned as a new QStringList in the order written.
 * Several Latin entries have metric twins in MetricCompatibleFonts (Calibri, Cambria, Arial, Arial
 * Narrow, Times New Roman, Courier New, Georgia, Segoe UI). Others, such as Calibri Light, Verdana
 * or Tahoma, are in no group there, so another family drawing them counts as substituted.
 */
#include "fonts/OfficeFamilies.h"

namespace dw {

QStringList latinOfficeFamilies() {
    return {QStringLiteral("Calibri"),        QStringLiteral("Calibri Light"),
            QStringLiteral("Cambria"),        QStringLiteral("Arial"),
            QStringLiteral("Arial Narrow"),   QStringLiteral("Times New Roman"),
            QStringLiteral("Courier New"),    QStringLiteral("Georgia"),
            QStringLiteral("Segoe UI"),       QStringLiteral("Verdana"),
            QStringLiteral("Tahoma"),         QStringLiteral("Trebuchet MS"),
            QStringLiteral("Century Gothic"), QStringLiteral("Garamond")};
}

QStringList eastAsianOfficeFamilies() {
    return {QStringLiteral("MS Gothic"), QStringLiteral("MS Mincho"),
            QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo"),
            QStringLiteral("SimSun"),    QStringLiteral("Microsoft YaHei"),
            QStringLiteral("PMingLiU"),  QStringLiteral("Malgun Gothic")};
}

}  // namespace dw
