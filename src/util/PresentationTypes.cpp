/*
 * Keeps the fixed list of extensions in a function-local static built once on first use. A name's
 * text after its last dot is lowered before it is matched, so the match ignores case.
 */
#include "util/PresentationTypes.h"

namespace dw {

const QStringList& presentationExtensions() {
    static const QStringList known = {
        QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("pptm"),
        QStringLiteral("pps"), QStringLiteral("ppsx"), QStringLiteral("ppsm"),
        QStringLiteral("pot"), QStringLiteral("potx"), QStringLiteral("potm"),
        QStringLiteral("odp"), QStringLiteral("otp"),  QStringLiteral("fodp"),
        QStringLiteral("sxi"), QStringLiteral("sti"),  QStringLiteral("key")};
    return known;
}

QString presentationExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name with no dot gives an empty extension, which the list never contains, so the result is
    // empty.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    return presentationExtensions().contains(extension) ? extension : QString();
}

}  // namespace dw
