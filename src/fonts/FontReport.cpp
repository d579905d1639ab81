#include "fonts/FontReport.h"

#include <algorithm>
#include <tuple>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "fonts/MetricCompatibleFonts.h"

namespace dw {
namespace {

// The family a list of families ("Segoe UI;Arial") asks for first.
QString firstFamily(const QString& requested) {
    return requested.section(QLatin1Char(';'), 0, 0).trimmed();
}

FontKind kindOf(const QString& requested, const QString& drewText) {
    const QString wanted = firstFamily(requested);
    if (sameFamily(wanted, drewText)) {
        return FontKind::Present;
    }
    return metricCompatible(wanted, drewText) ? FontKind::Compatible : FontKind::Substituted;
}

void addOnce(QStringList& list, const QString& name) {
    if (!list.contains(name)) {
        list.append(name);
    }
}

// The most families one notice names; the report lists them all.
constexpr std::size_t kNamedInANotice = 5;

// "A drawn as B, C drawn as D or E", and how many more there are past the first few.
QString drawnAs(const std::vector<FontUse>& fonts, qint64 notListed) {
    QStringList parts;
    for (std::size_t i = 0; i < fonts.size() && i < kNamedInANotice; ++i) {
        parts << QStringLiteral("%1 drawn as %2")
                     .arg(fonts[i].requested, fonts[i].drewText.join(QStringLiteral(" or ")));
    }
    const qint64 more =
        static_cast<qint64>(fonts.size() - std::min(fonts.size(), kNamedInANotice)) + notListed;
    if (more > 0) {
        parts << QStringLiteral("%1 more").arg(more);
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString fontKindWord(FontKind kind) {
    switch (kind) {
        case FontKind::Present:
            return QStringLiteral("present");
        case FontKind::Compatible:
            return QStringLiteral("compatible");
        case FontKind::Substituted:
            break;
    }
    return QStringLiteral("substituted");
}

std::vector<FontUse> FontReport::ofKind(FontKind kind) const {
    std::vector<FontUse> found;
    for (const FontUse& font : fonts) {
        if (font.kind == kind) {
            found.push_back(font);
        }
    }
    return found;
}

FontReport fontReport(const DrawnFonts& drawn) {
    FontReport report;
    report.leftOut = drawn.leftOut;
    // In an order of their own: the helpers of a deck report in whichever order they finish.
    std::vector<FontMapping> mappings = drawn.mappings;
    std::sort(mappings.begin(), mappings.end(), [](const FontMapping& a, const FontMapping& b) {
        return std::tie(a.requested, a.used) < std::tie(b.requested, b.used);
    });
    QHash<QString, std::size_t> at;  // requested family → its entry
    for (const FontMapping& mapping : mappings) {
        auto found = at.constFind(mapping.requested);
        if (found == at.constEnd()) {
            found = at.insert(mapping.requested, report.fonts.size());
            report.fonts.push_back({mapping.requested, {}, {}, FontKind::Present});
        }
        FontUse& font = report.fonts[*found];
        // A text drawn with no family at all was not drawn as asked either.
        const QString drewText = mapping.used.isEmpty() ? QString() : mapping.used.front();
        if (!drewText.isEmpty()) {
            addOnce(font.drewText, drewText);
        }
        font.kind = std::max(font.kind, kindOf(mapping.requested, drewText));
    }
    for (FontUse& font : report.fonts) {
        font.used = font.drewText;
    }
    for (const FontMapping& mapping : mappings) {
        for (const QString& family : mapping.used) {
            addOnce(report.fonts[at.value(mapping.requested)].used, family);
        }
    }
    return report;
}

QString substitutionNotice(const FontReport& report) {
    const std::vector<FontUse> substituted = report.ofKind(FontKind::Substituted);
    if (substituted.empty()) {
        return {};
    }
    // What the helpers left out of their reports is most likely drawn with another family too:
    // they keep those to the last.
    return drawnAs(substituted, report.leftOut) + QStringLiteral("; text may reflow");
}

QString compatibleNotice(const FontReport& report) {
    const std::vector<FontUse> compatible = report.ofKind(FontKind::Compatible);
    if (compatible.empty()) {
        return {};
    }
    return drawnAs(compatible, 0) + QStringLiteral("; same measures, line breaks kept");
}

void addFontReport(QJsonObject& record, const std::optional<FontReport>& report) {
    if (!report) {
        record.insert(QStringLiteral("fonts"), QJsonValue::Null);
        return;
    }
    QJsonArray fonts;
    for (const FontUse& font : report->fonts) {
        fonts.append(QJsonObject{{QStringLiteral("requested"), font.requested},
                                 {QStringLiteral("used"), QJsonArray::fromStringList(font.used)},
                                 {QStringLiteral("kind"), fontKindWord(font.kind)}});
    }
    record.insert(QStringLiteral("fonts"), fonts);
    if (report->leftOut > 0) {
        record.insert(QStringLiteral("fontsLeftOut"), report->leftOut);
    }
}

}  // namespace dw
