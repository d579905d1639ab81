/*
 * Splits and joins paths on the separator of a given style. Joining puts a separator between
 * folder and name, then folds doubled separators. Windows style uses a one-pass pair fold and
 * keeps a leading run as the two-character network prefix. POSIX style folds every run.
 */
#include "util/Paths.h"

namespace dw {

QString fileNameOfPath(const QString& path, PathStyle style) {
    return path.mid(path.lastIndexOf(separator(style)) + 1);
}

QString folderOfPath(const QString& path, PathStyle style) {
    return path.left(path.lastIndexOf(separator(style)) + 1);
}

namespace {

// One left-to-right pass replacing each non-overlapping pair by a single separator.
QString collapsePairs(QStringView text, QChar sep) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skipping only the second of a pair means three separators in a row become two, not one.
        if (text[i] == sep && i + 1 < text.size() && text[i + 1] == sep) {
            ++i;
        }
    }
    return out;
}

QString collapseRuns(QStringView text, QChar sep) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == sep && !out.isEmpty() && out.back() == sep) {
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

QString collapseSeparators(const QString& path, PathStyle style) {
    const QChar sep = separator(style);
    if (style == PathStyle::Posix) {
        return collapseRuns(path, sep);
    }
    if (!path.startsWith(sep)) {
        return collapsePairs(path, sep);
    }
    qsizetype k = 1;
    while (k < path.size() && path[k] == sep) {
        ++k;
    }
    // Four leading backslashes followed by srv come out as exactly two before srv, whatever the
    // rest holds.
    return QString(2, sep) + collapsePairs(QStringView(path).mid(k), sep);
}

QString joinPath(const QString& folder, const QString& name, PathStyle style) {
    return collapseSeparators(folder + separator(style) + name, style);
}

}  // namespace dw
