/*
 * Maps the outcome of stat on a path to the report's short phrase, empty for a regular file or a
 * folder.
 */
#include "cli/InputPathProblem.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QFile>

namespace dw::cli {

QString inputPathProblem(const QString& path) {
    struct stat st {};
    // stat follows symbolic links, so a link is judged by what it points to.
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? QString()
                                                          : QStringLiteral("not a regular file");
    }
    // An empty path never reaches stat and is treated as missing.
    switch (path.isEmpty() ? ENOENT : errno) {
        case ENOENT:
        case ENOTDIR:
            // A name that was not valid UTF-8 did not survive being read: it names nothing.
            return path.contains(QChar::ReplacementCharacter)
                       ? QStringLiteral("its name is not valid UTF-8; rename it to convert it")
                       : QStringLiteral("no such file or folder");
        case ELOOP:
            return QStringLiteral("too many levels of symbolic links");
        case ENAMETOOLONG:
            return QStringLiteral("name too long");
        case EACCES:
            return QStringLiteral("permission denied");
        default: {
            // Other errors take the system's own text, with its first letter lowered to match the
            // phrases above.
            const QString text = QString::fromLocal8Bit(std::strerror(errno));
            return text.left(1).toLower() + text.mid(1);
        }
    }
}

}  // namespace dw::cli
