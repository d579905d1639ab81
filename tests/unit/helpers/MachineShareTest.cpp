// What of the machine the helpers may use, read from folders laid out like /sys/fs/cgroup:
// a container's memory limit and CPU quota (control groups version 2 and 1, nested, unlimited,
// seen from inside a container or not at all), and the defaults they give: the number of
// helpers and each helper's memory limit.
#include <gtest/gtest.h>

#include <map>

#include "helpers/MachineShare.h"
#include "helpers/OfficeOptions.h"
#include "support/TempFolder.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;

constexpr qint64 kMiB = 1024 * 1024;
// 24 GiB is 24576 MiB, and three quarters of it is 18432.
constexpr qint64 kMachine = qint64{24} * 1024 * kMiB;
constexpr int kProcessors = 8;

// The expected helper memory is three quarters of the smaller of the limit and kMachine, split
// among the helpers and rounded down: 1024 MiB × 3/4 ÷ 2 = 384, 100 MiB × 3/4 ÷ 8 = 9, 18432 ÷ 3 =
// 6144. The helper count is the quota rounded up (0.5 gives 1, 1.5 gives 2, 2.1 gives 3), and
// kProcessors when there is no quota.
TEST(MachineShare, ContainerLimitsSetTheHelpersDefaults) {
    struct Case {
        const char* what;
        QByteArray membership;  // /proc/self/cgroup
        std::map<QString, QByteArray> files;
        std::optional<qint64> memory;
        std::optional<double> cpus;
        int helpers;
        qint64 helperMemoryMB;
    };
    // In the parent case, the limit is found on system.slice where app.service says max. In the
    // container case, the membership names /docker/abc, yet the limit file sits at the top of the
    // memory hierarchy.
    const Case cases[] = {
        {"version 2, a container's own cgroup",
         "0::/\n",
         {{u"memory.max"_s, "1073741824\n"}, {u"cpu.max"_s, "150000 100000\n"}},
         1024 * kMiB,
         1.5,
         2,
         384},
        {"version 2, the limit on a parent",
         "0::/system.slice/app.service\n",
         {{u"system.slice/memory.max"_s, "2147483648\n"},
          {u"system.slice/app.service/memory.max"_s, "max\n"},
          {u"system.slice/app.service/cpu.max"_s, "max 100000\n"}},
         2048 * kMiB,
         std::nullopt,
         kProcessors,
         192},
        {"version 2, no limits",
         "0::/user.slice\n",
         {{u"user.slice/memory.max"_s, "max\n"}, {u"user.slice/cpu.max"_s, "max 100000\n"}},
         std::nullopt,
         std::nullopt,
         kProcessors,
         2304},
        {"version 1",
         "12:pids:/docker/abc\n4:memory:/docker/abc\n2:cpu,cpuacct:/docker/abc\n",
         {{u"memory/docker/abc/memory.limit_in_bytes"_s, "536870912\n"},
          {u"cpu,cpuacct/docker/abc/cpu.cfs_quota_us"_s, "50000\n"},
          {u"cpu,cpuacct/docker/abc/cpu.cfs_period_us"_s, "100000\n"}},
         512 * kMiB,
         0.5,
         1,
         384},
        {"version 1, no limits",
         "4:memory:/\n3:cpu:/\n",
         {{u"memory/memory.limit_in_bytes"_s, "9223372036854771712\n"},
          {u"cpu/cpu.cfs_quota_us"_s, "-1\n"},
          {u"cpu/cpu.cfs_period_us"_s, "100000\n"}},
         Q_INT64_C(9223372036854771712),
         std::nullopt,
         kProcessors,
         2304},
        {"version 1 in a container that sees its cgroup as the top",
         "4:memory:/docker/abc\n",
         {{u"memory/memory.limit_in_bytes"_s, "104857600\n"}},
         100 * kMiB,
         std::nullopt,
         kProcessors,
         9},
        {"a quota of a little more than two CPUs",
         "0::/\n",
         {{u"cpu.max"_s, "210000 100000\n"}},
         std::nullopt,
         2.1,
         3,
         6144},
        {"no control groups at all", "", {}, std::nullopt, std::nullopt, kProcessors, 2304},
    };
    // Each case gets a fresh folder, laid out like /sys/fs/cgroup with only the files it names;
    // the membership text stands in for /proc/self/cgroup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempFolder root;
        for (const auto& [name, text] : c.files)
            root.write(name, text);
        const MachineShare share = MachineShare::read(root.path(), c.membership);
        EXPECT_EQ(share.memoryBytes, c.memory);
        // Presence is checked first, then the value with a tolerance, since quotas come from a
        // division: 150000 / 100000 = 1.5.
        EXPECT_EQ(share.cpus.has_value(), c.cpus.has_value());
        if (share.cpus && c.cpus) {
            EXPECT_DOUBLE_EQ(*share.cpus, *c.cpus);
        }
        const int helpers = defaultHelperCount(share, kProcessors);
        EXPECT_EQ(helpers, c.helpers);
        EXPECT_EQ(defaultHelperMemoryMB(helpers, share, kMachine), c.helperMemoryMB);
    }
}

// The quota allows 4, but only 2 processors can run them, so the count is 2. With no quota and no
// processors there is still one helper.
TEST(MachineShare, FewerProcessorsToRunOnThanTheQuotaAllows) {
    MachineShare share;
    share.cpus = 4;
    EXPECT_EQ(defaultHelperCount(share, 2), 2);
    EXPECT_EQ(defaultHelperCount(MachineShare(), 0), 1);
}

}  // namespace
}  // namespace dw
