#include "util/Paths.h"

namespace dw {

QString FileNameOfPath(const QString& path, PathStyle style) {
    return path.mid(path.lastIndexOf(Separator(style)) + 1);
}

QString FolderOfPath(const QString& path, PathStyle style) {
    return path.left(path.lastIndexOf(Separator(style)) + 1);
}

namespace {

// One left-to-right pass replacing each non-overlapping pair by a single separator.
QString CollapsePairs(QStringView text, QChar sep) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == sep && i + 1 < text.size() && text[i + 1] == sep) {
            ++i;
        }
    }
    return out;
}

QString CollapseRuns(QStringView text, QChar sep) {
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

QString CollapseBackslashes(const QString& path, PathStyle style) {
    const QChar sep = Separator(style);
    if (style == PathStyle::Posix) {
        return CollapseRuns(path, sep);
    }
    if (!path.startsWith(sep)) {
        return CollapsePairs(path, sep);
    }
    qsizetype k = 1;
    while (k < path.size() && path[k] == sep) {
        ++k;
    }
    return QString(2, sep) + CollapsePairs(QStringView(path).mid(k), sep);
}

QString JoinPath(const QString& folder, const QString& name, PathStyle style) {
    return CollapseBackslashes(folder + Separator(style) + name, style);
}

}  // namespace dw
