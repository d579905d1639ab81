/*
 * Reads the memory and CPU limits that a process's control groups place on it, from the text of
 * /proc/self/cgroup and the files under a cgroup root, and turns them into defaults for the
 * helpers. read takes each membership line in turn. A version 2 line ("0::path") reads memory.max
 * and cpu.max in every folder from the cgroup up to the root. A version 1 line reads
 * memory.limit_in_bytes and the CFS quota and period in the matching controller's hierarchy. Every
 * limit found goes through keepLowest, so the tightest one in the chain wins, and
 * defaultHelperCount and usableMemoryBytes then cap the processor count and physical memory by it.
 */
#include "helpers/MachineShare.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>

namespace dw {
namespace {

QByteArray firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line matters, and its length is bounded; trimmed drops the newline so that
    // number() can parse it. A file that is missing or unreadable gives an empty array, which
    // number() rejects.
    return file.readLine(256).trimmed();
}

// Empty text or "max" fails to parse and gives nullopt, so a limit that is absent or not set
// counts as no limit.
std::optional<qint64> number(const QByteArray& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

template <typename T>
void keepLowest(std::optional<T>& lowest, std::optional<T> value) {
    // An absent value never replaces anything, the first present value is kept, and after that
    // only a smaller one wins: 2 GB in the cgroup and 1 GB in a parent end as 1 GB.
    if (value && (!lowest || *value < *lowest))
        lowest = value;
}

// The folders from the cgroup's own up to the hierarchy's top, which all limit it. When the
// cgroup's folder is not there (a container that sees its own cgroup as the top, without a
// namespace of its own), the top alone.
QStringList foldersUpFrom(const QString& top, const QByteArray& path) {
    QString folder = QDir::cleanPath(top + u'/' + QString::fromUtf8(path));
    // cleanPath resolves ".." in the path, so the prefix check keeps a path that climbs out of top
    // from being read.
    if (!QDir(folder).exists() || !folder.startsWith(QDir::cleanPath(top)))
        return {top};
    QStringList folders;
    // Each step climbs one folder and the loop stops at top: top /sys/fs/cgroup with path /a/b
    // gives /sys/fs/cgroup/a/b, /sys/fs/cgroup/a and then /sys/fs/cgroup.
    while (folder.size() >= QDir::cleanPath(top).size()) {
        folders << folder;
        if (folder == QDir::cleanPath(top))
            break;
        folder = QDir::cleanPath(folder + QStringLiteral("/.."));
    }
    return folders;
}

// "max 100000" / "150000 100000": CPUs, or none.
std::optional<double> cpusOfVersion2(const QByteArray& text) {
    // "150000 100000" gives 1.5 CPUs; in "max 100000" the "max" fails to parse, so there is no
    // quota.
    const QList<QByteArray> fields = text.split(' ');
    const auto quota = fields.isEmpty() ? std::nullopt : number(fields[0]);
    const auto period = fields.size() < 2 ? std::nullopt : number(fields[1]);
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::optional<double> cpusOfVersion1(const QString& folder) {
    const auto quota = number(firstLine(folder + QStringLiteral("/cpu.cfs_quota_us")));
    const auto period = number(firstLine(folder + QStringLiteral("/cpu.cfs_period_us")));
    // The version 1 quota is -1 when no limit is set, and the <= 0 test turns that into none.
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

// A version 1 hierarchy that holds controller ("cpu" in "cpu,cpuacct").
QString version1Top(const QString& root, const QList<QByteArray>& controllers,
                    const QByteArray& controller) {
    if (!controllers.contains(controller))
        return {};
    // The hierarchy may be mounted under the controller's own name or under the joined list: for
    // "cpu,cpuacct" it tries root/cpu, then root/cpu,cpuacct, and takes the first that exists.
    for (const QString& name :
         {QString::fromLatin1(controller), QString::fromLatin1(controllers.join(','))}) {
        if (QDir(root + u'/' + name).exists())
            return root + u'/' + name;
    }
    return {};
}

}  // namespace

MachineShare MachineShare::read(const QString& root, const QByteArray& membership) {
    MachineShare share;
    for (const QByteArray& line : membership.split('\n')) {
        // "hierarchy:controllers:path"; version 2 has hierarchy 0 and no controllers.
        const qsizetype first = line.indexOf(':');
        const qsizetype second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QByteArray path = line.mid(second + 1);
        const QList<QByteArray> controllers = line.mid(first + 1, second - first - 1).split(',');
        if (line.startsWith("0::")) {
            for (const QString& folder : foldersUpFrom(root, path)) {
                const QByteArray memory = firstLine(folder + QStringLiteral("/memory.max"));
                if (memory != "max")
                    keepLowest(share.memoryBytes, number(memory));
                keepLowest(share.cpus,
                           cpusOfVersion2(firstLine(folder + QStringLiteral("/cpu.max"))));
            }
            continue;
        }
        if (const QString top = version1Top(root, controllers, "memory"); !top.isEmpty()) {
            for (const QString& folder : foldersUpFrom(top, path)) {
                keepLowest(share.memoryBytes,
                           number(firstLine(folder + QStringLiteral("/memory.limit_in_bytes"))));
            }
        }
        if (const QString top = version1Top(root, controllers, "cpu"); !top.isEmpty()) {
            for (const QString& folder : foldersUpFrom(top, path))
                keepLowest(share.cpus, cpusOfVersion1(folder));
        }
    }
    return share;
}

MachineShare MachineShare::ofThisProcess() {
    QFile membership(QStringLiteral("/proc/self/cgroup"));
    if (!membership.open(QIODevice::ReadOnly))
        return {};
    return read(QStringLiteral("/sys/fs/cgroup"), membership.readAll());
}

int defaultHelperCount(const MachineShare& share, int processors) {
    int helpers = std::max(1, processors);
    // Subtracting 1e-9 keeps a quota computed as a hair over a whole number from rounding up one
    // too many: 1.5 gives 2, 2.0 stays 2, and 0.5 gives 1.
    if (share.cpus)
        helpers = std::min(helpers, static_cast<int>(std::ceil(*share.cpus - 1e-9)));
    return std::max(1, helpers);
}

int defaultHelperCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only the processors this process may run on; when it cannot be
    // read, the online processors are used instead, and never fewer than one.
    const int processors = sched_getaffinity(0, sizeof set, &set) == 0
                               ? CPU_COUNT(&set)
                               : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return defaultHelperCount(MachineShare::ofThisProcess(), processors);
}

qint64 usableMemoryBytes(const MachineShare& share, qint64 physical) {
    // A limit above the machine's memory never raises the result above physical.
    return share.memoryBytes ? std::min(*share.memoryBytes, physical) : physical;
}

}  // namespace dw
