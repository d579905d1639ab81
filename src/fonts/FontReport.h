#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "fonts/DrawnFonts.h"

class QJsonObject;

namespace dw {

// How a requested family fared: drawn with itself; with a family of the same measures, so
// the text keeps its line breaks (MetricCompatibleFonts.h); or with a different family, so
// the text may reflow.
enum class FontKind { Present, Compatible, Substituted };

// "present", "compatible", "substituted".
QString fontKindWord(FontKind kind);

// One requested family of a deck.
struct FontUse {
    QString requested;
    QStringList drewText;  // the families that drew its text, in the order met
    QStringList used;      // those, then the ones that drew characters they lack
    FontKind kind = FontKind::Present;

    bool operator==(const FontUse&) const = default;
};

// The fonts of one deck, one entry a requested family, in the order of their names.
struct FontReport {
    std::vector<FontUse> fonts;
    qint64 leftOut = 0;  // mappings the helpers left out of their reports (too many)

    std::vector<FontUse> ofKind(FontKind kind) const;
};

// The report of what the helpers drew. A family counts as present only when every text that
// asked for it was drawn with it, as compatible when every such text was drawn with it or a
// family of its measures; a list of families ("Segoe UI;Arial") is judged by its first.
FontReport fontReport(const DrawnFonts& drawn);

// What a user is told of a deck's fonts, without the deck's name: the families drawn with a
// different family ("Segoe UI drawn as DejaVu Sans; text may reflow"), or with one of the same
// measures ("Calibri drawn as Carlito; same measures, line breaks kept"); past the first five,
// how many more. Empty when there is none of that kind.
QString substitutionNotice(const FontReport& report);
QString compatibleNotice(const FontReport& report);

// The report in a JSON record: "fonts" a list of {"requested", "used", "kind"} (null when the
// helpers could not tell), and "fontsLeftOut" when they left some out.
void addFontReport(QJsonObject& record, const std::optional<FontReport>& report);

}  // namespace dw
