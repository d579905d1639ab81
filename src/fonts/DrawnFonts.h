#pragma once

#include <vector>

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace dw {

// One way a deck's text asked for a font family and was drawn: the family asked for, and the
// families that drew it, the first the text, any others the characters it lacks.
struct FontMapping {
    QString requested;
    QStringList used;

    bool operator==(const FontMapping&) const = default;
};

// What the helpers that drew a deck's slides reported: every mapping once.
struct DrawnFonts {
    std::vector<FontMapping> mappings;
    qint64 leftOut = 0;  // mappings a helper had to leave out of its report (too many)

    // Adds what another helper of the same deck reported.
    void add(const DrawnFonts& more);
};

}  // namespace dw
