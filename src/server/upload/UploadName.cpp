/*
 * Turns a client's file name into one fit to show. It takes the last path part, puts an underscore
 * in place of each unwanted code point, strips leading dots and spaces and trailing spaces, and
 * then shortens the result to 100 characters while keeping a short extension. unwanted judges
 * whole code points, so a surrogate pair is tested as one character. storedExtension takes the
 * extension from presentationExtensionOf alone.
 */
#include "server/upload/UploadName.h"

#include <QFileInfo>
#include <QStringList>

#include "util/PresentationTypes.h"

namespace dw::server {

namespace {

constexpr qsizetype kMaxNameLength = 100;

bool unwanted(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
        return true;  // control characters
    }
    switch (c) {
        case U'/':
        case U'\\':
        case U':':
        case U'*':
        case U'?':
        case U'"':
        case U'<':
        case U'>':
        case U'|':
        case 0xfffd:  // what undecodable bytes became
            return true;
        default:
            break;
    }
    const QChar::Category category = QChar::category(c);
    // Format characters (bidirectional overrides, zero widths), unassigned and private use.
    return category == QChar::Other_Format || category == QChar::Other_NotAssigned ||
           category == QChar::Other_PrivateUse || category == QChar::Other_Surrogate;
}

}  // namespace

QString sanitisedUploadName(std::string_view clientName) {
    const QString given =
        QString::fromUtf8(clientName.data(), static_cast<qsizetype>(clientName.size()));
    // lastIndexOf gives -1 when there is no separator, so cut + 1 is 0 and the whole name is kept;
    // "C:\x\a/b.pptx" keeps "b.pptx".
    const qsizetype cut =
        std::max(given.lastIndexOf(QLatin1Char('/')), given.lastIndexOf(QLatin1Char('\\')));
    QString name;
    for (const char32_t c : given.mid(cut + 1).toUcs4()) {
        if (unwanted(c)) {
            name += QLatin1Char('_');
        } else {
            name += QString::fromUcs4(&c, 1);
        }
    }
    // Stripping leading dots turns "..ppt" into "ppt".
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front().isSpace())) {
        name.remove(0, 1);
    }
    while (!name.isEmpty() && name.back().isSpace()) {
        name.chop(1);
    }
    if (name.size() > kMaxNameLength) {
        const QString suffix = QFileInfo(name).suffix();
        // A suffix under 10 characters keeps its dot. For a 120-character name ending ".pptx",
        // keep is 5, the head is 95 characters and the result is 100. A longer suffix is cut off
        // with the rest.
        const qsizetype keep = suffix.size() < 10 ? suffix.size() + 1 : 0;
        QString head = name.left(kMaxNameLength - keep);
        // A head ending in a high surrogate would split a pair, so that half is dropped, leaving
        // the name one character shorter.
        if (!head.isEmpty() && head.back().isHighSurrogate()) {
            head.chop(1);
        }
        name = head + (keep > 0 ? name.right(keep) : QString());
    }
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        name = QStringLiteral("presentation") + name;
    }
    return name;
}

QString storedExtension(const QString& name) {
    const QString extension = presentationExtensionOf(name);
    // An unknown or missing extension gives an empty string, so the upload is stored with no
    // extension.
    return extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
}

}  // namespace dw::server
