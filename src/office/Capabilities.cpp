/*
 * Strips the process of its capabilities in a fixed order: the secure bits first, then the
 * bounding set, then the ambient set, and last the effective, permitted and inheritable sets
 * through capset. The kernel is then asked for those three sets again, and any bit still set is
 * reported as a failure.
 */
#include "office/Capabilities.h"

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dw::office {
namespace {

struct CapabilitySets {
    // Each word covers 32 capabilities in all three sets; a new value starts with every bit clear.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
};

bool readSets(CapabilitySets& sets) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Pid 0 in the header asks about the calling process itself.
    return syscall(SYS_capget, &header, sets.data) == 0;
}

bool anyHeld(const CapabilitySets& sets) {
    for (const auto& word : sets.data) {
        if (word.effective != 0 || word.permitted != 0 || word.inheritable != 0)
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> dropCapabilities() {
    // While CAP_SETPCAP is still held: user 0 gains nothing by its id again, and the bits
    // stay as they are. Without CAP_SETPCAP there is nothing to gain back either.
    prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                 SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED |
                                 SECBIT_NO_CAP_AMBIENT_RAISE | SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED);
    // PR_CAPBSET_READ turns negative past the highest capability the kernel knows, which ends the
    // loop; failed drops are ignored, which leaves the bounding set as it was.
    for (unsigned long capability = 0; prctl(PR_CAPBSET_READ, capability) >= 0; ++capability)
        prctl(PR_CAPBSET_DROP, capability);
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    CapabilitySets none;
    // This must follow the bounding-set drops: those need CAP_SETPCAP, and this call clears it.
    if (syscall(SYS_capset, &header, none.data) != 0)
        return std::string("the kernel refused to drop them (") + std::strerror(errno) + ")";
    CapabilitySets held;
    if (!readSets(held))
        return std::string("they could not be read back (") + std::strerror(errno) + ")";
    if (anyHeld(held))
        return "the kernel kept some of them";
    return std::nullopt;
}

}  // namespace dw::office
