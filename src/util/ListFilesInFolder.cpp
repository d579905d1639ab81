#include "util/ListFilesInFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include <QFile>

#include "util/FileTests.h"
#include "util/NameOrder.h"
#include "util/Paths.h"

namespace dw {

namespace {

bool matchFrom(QStringView name, QStringView pattern) {
    // Iterative wildcard match with one backtrack point: linear in practice.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') ||
                                          pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == pattern.size();
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool matchesWildcard(const QString& name, const QString& pattern) {
    if (pattern == QStringLiteral("*.*")) {
        return true;
    }
    return matchFrom(name, pattern);
}

QStringList listFilesInFolder(const QString& folder, const QString& pattern) {
    const QChar sep = separator(nativePathStyle());
    const QString prefix = folder.endsWith(sep) ? folder : folder + sep;

    // Room for 100 names, grown by 50 at a time, as callers have always seen it.
    QStringList names(1);
    names.reserve(101);
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(prefix).constData()));
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QStringLiteral(".") || name == QStringLiteral("..")) {
            continue;
        }
        // A name that is not valid UTF-8 does not survive decoding, so it is tested by the
        // system's own bytes: listed, it can be reported for what it is.
        const bool decodable = QFile::encodeName(name) == QByteArrayView(entry->d_name);
        struct stat st {};
        const bool isFile = decodable ? isExistingFile(prefix + name)
                                      : ::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 &&
                                            S_ISREG(st.st_mode);
        if (!matchesWildcard(name, pattern) || !isFile) {
            continue;
        }
        if (names.size() == names.capacity()) {
            names.reserve(names.capacity() + 50);
        }
        names.append(name);
    }
    // Raw directory order is whatever the disk keeps (hash order on most Linux file systems);
    // files come in the order their folders are walked in.
    std::sort(names.begin() + 1, names.end(), listsBefore);
    return names;
}

}  // namespace dw
