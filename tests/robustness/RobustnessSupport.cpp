/*
 * Helpers for the robustness tests: finding a run's leftover processes through /proc, recording a
 * folder's files or entries so a test can compare before and after, locating the shared corpus,
 * writing synthetic deck descriptions, pulling failure reasons out of dapplewick-cli's standard
 * error, and mounting a small tmpfs. The functions share no state and can be called in any order.
 */
#include "RobustnessSupport.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace dw::test {

// Matches the whole NUL-separated entry, so "TMPDIR=/a" does not match a process whose entry is
// "TMPDIR=/a/b".
QList<qint64> processesWithEnvironmentEntry(const QString& name, const QString& value) {
    const QByteArray entry = (name + QLatin1Char('=') + value).toLocal8Bit();
    QList<qint64> found;
    const qint64 self = ::getpid();
    // Names such as "self" fail toLongLong and are skipped with ok false.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pidText : pids) {
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (!ok || pid == self) {
            continue;
        }
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly)) {
            continue;  // gone, or not ours to read
        }
        const QList<QByteArray> entries = environ.readAll().split('\0');
        if (entries.contains(entry)) {
            // A zombie holds no environment, so a process listed here is still running.
            found << pid;
        }
    }
    return found;
}

// A file that cannot be opened keeps an empty sha1; a failed file_size returns the all-ones value,
// which the cast turns into -1.
std::map<QString, FileState> snapshot(const QString& folder) {
    std::map<QString, FileState> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        FileState state;
        if (f.open(QIODevice::ReadOnly)) {
            state.sha1 = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        }
        std::error_code ec;
        const std::filesystem::path native(QFile::encodeName(path).toStdString());
        state.size = static_cast<qint64>(std::filesystem::file_size(native, ec));
        const auto time = std::filesystem::last_write_time(native, ec);
        state.mtimeNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
        // Keys are relative to folder, so snapshots of two folders with the same layout compare
        // equal.
        files[QDir(folder).relativeFilePath(path)] = state;
    }
    return files;
}

// Folders are listed as well as files, and the list is sorted, so it compares as a plain
// QStringList.
QStringList entriesBelow(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << QDir(folder).relativeFilePath(it.next());
    }
    entries.sort();
    return entries;
}

QString corpusFolder() {
    QString folder = qEnvironmentVariable("DW_CORPUS");
    if (folder.isEmpty()) {
        folder = QStringLiteral(DW_SOURCE_DIR "/../shared/corpus");
    }
    // Returns the canonical path only when MANIFEST.tsv is there; an empty result tells the caller
    // that no corpus is available.
    return QFileInfo(folder + QStringLiteral("/MANIFEST.tsv")).isFile()
               ? QDir(folder).canonicalPath()
               : QString();
}

// With the header's defaults, syntheticDeckText(3) gives "synthetic-deck\nslides 3\nsize 64 36\n";
// extra is appended verbatim, so each of its lines must end with a newline.
QByteArray syntheticDeckText(int slides, const QByteArray& extra, int width, int height) {
    return "synthetic-deck\nslides " + QByteArray::number(slides) + "\nsize " +
           QByteArray::number(width) + ' ' + QByteArray::number(height) + '\n' + extra;
}

QStringList cliReportDescriptions(const QString& err) {
    QStringList descriptions;
    for (const QString& line : err.split(QLatin1Char('\n'))) {
        // "dapplewick-cli: FILE: REASON"; the test's file names hold no ": ".
        const qsizetype file = line.indexOf(QStringLiteral(": "));
        // For "dapplewick-cli: talk.pptx: Cannot open", file is 14 and reason is 25, so the
        // description starts at 27; a line with a single ": " gets reason -1 and is dropped.
        const qsizetype reason = line.indexOf(QStringLiteral(": "), file + 2);
        // Lines of the same form that tell which fonts drew a deck are no failures.
        const bool fonts = line.endsWith(QStringLiteral("; text may reflow")) ||
                           line.endsWith(QStringLiteral("; same measures, line breaks kept"));
        if (line.startsWith(QStringLiteral("dapplewick-cli: ")) && reason > 0 && !fonts) {
            descriptions << line.mid(reason + 2);
        }
    }
    return descriptions;
}

bool mountTinyFilesystem(const QString& folder, const QString& size, QString* why) {
    const QByteArray target = QFile::encodeName(folder);
    // mode=0777 lets processes other than root write to the mount.
    const QByteArray options = QStringLiteral("size=%1,mode=0777").arg(size).toLatin1();
    // Usually fails with EPERM when not run as root; why must not be null.
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        *why = QStringLiteral("mount -t tmpfs -o size=%1 failed: %2")
                   .arg(size, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void unmountFolder(const QString& folder) {
    const QByteArray target = QFile::encodeName(folder);
    // A busy mount that will not unmount is detached lazily instead; errors from both calls are
    // ignored.
    if (::umount(target.constData()) != 0) {
        ::umount2(target.constData(), MNT_DETACH);
    }
}

}  // namespace dw::test
