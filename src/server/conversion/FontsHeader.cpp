/*
 * Builds the Dapplewick-Fonts value by walking every deck's font report, turning each family drawn
 * with another into one item, and joining the items with ", ".
 */
#include "server/conversion/FontsHeader.h"

#include <QByteArrayList>
#include <QUrl>

#include "fonts/FontReport.h"

namespace dw::server {

namespace {

// "Gill Sans" drawn with "Arial" and "Helvetica" gives "Gill%20Sans=Arial+Helvetica;" followed by
// the kind's word.
QByteArray item(const FontUse& use) {
    QByteArrayList used;
    for (const QString& family : use.used) {
        used << QUrl::toPercentEncoding(family);
    }
    return QUrl::toPercentEncoding(use.requested) + '=' + used.join('+') + ';' +
           fontKindWord(use.kind).toLatin1();
}

}  // namespace

QByteArray fontsHeader(const std::vector<DeckOutcome>& outcomes) {
    QByteArrayList items;
    for (const DeckOutcome& outcome : outcomes) {
        if (!outcome.result.fonts) {
            continue;
        }
        for (const FontUse& use : outcome.result.fonts->fonts) {
            const QByteArray told = item(use);
            // Duplicates are judged by the whole item, so one family drawn differently in two
            // decks appears twice.
            if (use.kind != FontKind::Present && !items.contains(told)) {
                items << told;
            }
        }
    }
    return items.join(", ");
}

}  // namespace dw::server
