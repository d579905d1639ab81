/*
 * Checks font folders a user supplies. A folder must exist, be a directory and hold, at some
 * depth, a readable file whose first bytes match a known font signature. checkedFontFolders splits
 * a setting into lines, checks each with checkedFontFolder, and collects the failures as text.
 * Folders that pass are returned in canonical form.
 */
#include "fonts/FontFolders.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace dw {
namespace {

// Entries looked at before a folder counts as holding no font.
constexpr int kMostEntries = 5000;

bool startsLikeAFont(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Fourteen bytes covers the longest signature tested, "%!PS-AdobeFont". A shorter file simply
    // fails every comparison.
    const QByteArray head = file.read(14);
    for (const char* magic : {"\x00\x01\x00\x00", "OTTO", "true", "typ1", "ttcf", "wOFF", "wOF2"}) {
        if (head.startsWith(QByteArray::fromRawData(magic, 4))) {
            return true;
        }
    }
    // Type 1: binary (.pfb) or as text (.pfa).
    return head.startsWith("\x80\x01") || head.startsWith("%!PS-AdobeFont") ||
           head.startsWith("%!FontType1");
}

bool holdsAFont(const QString& folder) {
    QDirIterator entries(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Readable,
                         QDirIterator::Subdirectories);
    // seen counts files only. After 5000 the folder counts as fontless, even if a font lies
    // further on.
    for (int seen = 0; entries.hasNext() && seen < kMostEntries; ++seen) {
        if (startsLikeAFont(entries.next())) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString checkedFontFolder(const QString& path, QString* problem) {
    const QFileInfo info(path);
    // problem must not be null: every branch writes it, and a passing folder clears it.
    if (!info.exists()) {
        *problem = QStringLiteral("does not exist");
    } else if (!info.isDir()) {
        *problem = QStringLiteral("is not a folder");
    } else if (!holdsAFont(info.absoluteFilePath())) {
        *problem = QStringLiteral("holds no font file");
    } else {
        problem->clear();
        // An empty result marks failure, which is how checkedFontFolders tells the two cases
        // apart.
        return info.canonicalFilePath();
    }
    return {};
}

QStringList checkedFontFolders(const QString& setting, QStringList* problems) {
    QStringList folders;
    // SkipEmptyParts drops blank lines, such as the one after a trailing newline. A line of spaces
    // is still checked as a path.
    for (const QString& line : setting.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString problem;
        const QString folder = checkedFontFolder(line, &problem);
        if (folder.isEmpty()) {
            *problems << QStringLiteral("%1: %2").arg(line, problem);
        } else {
            folders << folder;
        }
    }
    return folders;
}

}  // namespace dw
