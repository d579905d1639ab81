#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

namespace dw {

// What of the machine this process may use, as a container runtime or systemd sets it: the
// control group's memory limit and CPU quota, and the processors it may run on. The helpers'
// defaults follow them, so that in a container of 1 GB the helpers never add up to more than
// the container may hold (where the kernel's OOM killer, not swapping, would end things).
struct MachineShare {
    std::optional<qint64> memoryBytes;  // the lowest memory limit of the cgroup and its parents
    std::optional<double> cpus;         // the lowest CPU quota, in CPUs (1.5: one and a half)

    // The limits of the cgroup named in membership (the text of /proc/self/cgroup) under root,
    // laid out like /sys/fs/cgroup: version 2 (memory.max, cpu.max) or version 1
    // (memory/…/memory.limit_in_bytes, cpu/…/cpu.cfs_quota_us and cpu.cfs_period_us). A limit
    // that is not set, or a file that is not there, is no limit.
    static MachineShare read(const QString& root, const QByteArray& membership);
    // This process's.
    static MachineShare ofThisProcess();
};

// Helpers by default: one per processor this process may run on, no more than the CPU quota
// (rounded up, as container runtimes count it), at least one.
int defaultHelperCount();
int defaultHelperCount(const MachineShare& share, int processors);

// The memory the helpers share: the machine's, or the cgroup's limit where that is lower.
qint64 usableMemoryBytes(const MachineShare& share, qint64 physical);

}  // namespace dw
