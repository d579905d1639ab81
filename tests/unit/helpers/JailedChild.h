#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "office/HelperJail.h"

namespace dw::office {

// 0 when a call succeeded, else its errno.
int errorOf(long result);

// One thing a jailed child tries: 0, or the errno it failed with.
struct Attempt {
    const char* what;
    std::function<int()> attempt;
    int expected;
};

// How the child is set up before it tries: the helpers' steps, in their order.
struct JailSteps {
    bool jail = true;  // false: none of them (what the same user may do without the jail)
    bool network = false;
    // The helper's own view of the file system, with the profile as its scratch space.
    bool mounts = false;
    bool capabilities = false;
    bool files = true;
    bool filter = true;
    std::vector<std::string> readable;
    // Runs as this user (and group) from the start; needs root.
    std::optional<uid_t> user;
    // Asking for Landlock's version fails with this errno (a kernel without it).
    int landlockError = 0;
    // Set in the child's environment first (HOME, DW_OFFICE_SCRATCH_MB ...).
    std::vector<std::pair<std::string, std::string>> environment;
};

// The jail's facts and each attempt's outcome, from a child process that set up the jail and
// then tried everything in order.
struct ChildReport {
    HelperJail::Facts facts;
    std::vector<int> outcomes;
    std::string fact(const std::string& key) const;
};

ChildReport jailedChild(const std::string& profile, const JailSteps& steps,
                        const std::vector<Attempt>& attempts);

// Every attempt's outcome is as expected (a gtest check per attempt).
void expectOutcomes(const ChildReport& report, const std::vector<Attempt>& attempts);

}  // namespace dw::office
