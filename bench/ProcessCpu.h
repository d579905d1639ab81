#pragma once

// CPU time for the benchmarks that measure a helper and its client side by side.

#include <sys/types.h>
#include <time.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace dw::bench {

// CPU time of every thread of a process so far, in nanoseconds.
inline double processCpuNs(pid_t pid) {
    double total = 0;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile stat(tasks.next() + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').front().toDouble();
    }
    return total;
}

// CPU time of the calling thread so far, in nanoseconds.
inline double threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace dw::bench
