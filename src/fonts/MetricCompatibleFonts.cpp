/*
 * Decides whether two font family names are the same family or have the same measures. Names are
 * compared after case folding with spaces removed, and StarSymbol is treated as OpenSymbol.
 * metricCompatible accepts the same family, a recoded symbol font drawn as OpenSymbol, or two
 * names in one metric group. Every group lookup goes through sameFamily, so spacing and case never
 * matter there.
 */
#include "fonts/MetricCompatibleFonts.h"

#include <initializer_list>

namespace dw {
namespace {

using Group = std::initializer_list<const char*>;

// Families with the same advance widths, as fontconfig's metric aliases group them, with
// Microsoft's own open twin of Segoe UI.
constexpr Group kMetricGroups[] = {
    {"Arial", "Helvetica", "Liberation Sans", "Arimo", "Albany", "Albany AMT", "Nimbus Sans",
     "Nimbus Sans L", "TeX Gyre Heros"},
    {"Arial Narrow", "Helvetica Narrow", "Liberation Sans Narrow", "Nimbus Sans Narrow",
     "TeX Gyre Heros Cn"},
    {"Times New Roman", "Times", "Liberation Serif", "Tinos", "Thorndale", "Thorndale AMT",
     "Nimbus Roman", "Nimbus Roman No9 L", "TeX Gyre Termes"},
    {"Courier New", "Courier", "Courier Std", "Liberation Mono", "Cousine", "Cumberland",
     "Cumberland AMT", "Nimbus Mono", "Nimbus Mono L", "Nimbus Mono PS", "TeX Gyre Cursor"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    {"Georgia", "Gelasio"},
    {"Segoe UI", "Selawik"},
    {"Palatino", "Palatino Linotype", "P052", "Palladio URW", "URW Palladio L", "TeX Gyre Pagella"},
    {"Bookman", "Bookman Old Style", "ITC Bookman", "URW Bookman", "URW Bookman L",
     "TeX Gyre Bonum"},
    {"Century Schoolbook", "New Century Schoolbook", "Century Schoolbook L",
     "Century SchoolBook URW", "C059", "TeX Gyre Schola"},
    {"Avant Garde", "ITC Avant Garde Gothic", "URW Gothic", "URW Gothic L", "TeX Gyre Adventor"},
    {"Zapf Chancery", "ITC Zapf Chancery", "Z003", "URW Chancery L", "Chancery URW",
     "TeX Gyre Chorus"},
    {"Symbol", "SymbolNeu", "Standard Symbols PS"},
    {"ZapfDingbats", "Zapf Dingbats", "ITC Zapf Dingbats", "Dingbats", "D050000L"},
};

// Symbol fonts whose characters LibreOffice recodes to OpenSymbol's: a bullet stays a bullet
// of the same kind and width class, so nothing reflows.
constexpr Group kRecodedToOpenSymbol = {"Wingdings", "Wingdings 2", "Wingdings 3",    "Webdings",
                                        "Symbol",    "MT Extra",    "Monotype Sorts", "StarSymbol"};

// Uses sameFamily, so "arial" or "Liberation  Sans" match their entries.
bool inGroup(const Group& group, const QString& family) {
    for (const char* member : group) {
        if (sameFamily(family, QLatin1String(member))) {
            return true;
        }
    }
    return false;
}

// Drops every whitespace character and case-folds the rest, so "Times New Roman" becomes
// "timesnewroman".
QString folded(const QString& name) {
    QString out;
    for (const QChar c : name) {
        if (!c.isSpace()) {
            out += c.toCaseFolded();
        }
    }
    return out;
}

}  // namespace

bool sameFamily(const QString& a, const QString& b) {
    // OpenSymbol was called StarSymbol once; LibreOffice still asks for it by that name.
    static const QString starSymbol = QStringLiteral("starsymbol");
    static const QString openSymbol = QStringLiteral("opensymbol");
    // Example: "Star Symbol" folds to "starsymbol" and becomes "opensymbol", so it equals
    // "OpenSymbol".
    const QString x = folded(a) == starSymbol ? openSymbol : folded(a);
    const QString y = folded(b) == starSymbol ? openSymbol : folded(b);
    return x == y;
}

// The checks run in order: same family, then the one-way OpenSymbol rule, then the metric groups.
bool metricCompatible(const QString& requested, const QString& used) {
    if (sameFamily(requested, used)) {
        return true;
    }
    // This rule is one-way. Wingdings drawn as OpenSymbol counts as compatible, but OpenSymbol
    // drawn as Wingdings does not, because neither name is in a metric group.
    if (sameFamily(used, QStringLiteral("OpenSymbol")) &&
        inGroup(kRecodedToOpenSymbol, requested)) {
        return true;
    }
    for (const Group& group : kMetricGroups) {
        // Both names must be in the same group. Calibri and Carlito pass. Arial and Arial Narrow
        // fail, because they sit in different groups.
        if (inGroup(group, requested) && inGroup(group, used)) {
            return true;
        }
    }
    return false;
}

}  // namespace dw
