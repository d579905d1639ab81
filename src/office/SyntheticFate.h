#pragma once

#include <string>

namespace dw::office {

// What befalls one synthetic helper, for tests of helpers lost by bad luck rather than by a
// deck (which SyntheticDeck describes). The file named by DW_SYNTHETIC_FATES holds one line
// for each helper to start, in the order they start: "start" or "open" (as it starts, or at
// the first presentation it opens), then "kill" or "stop" (SIGKILL or SIGSTOP of itself), or
// "slow" with a number of milliseconds (a minute when none is given) that it takes first;
// "none" for a helper that is spared. Each helper takes its line off the top as it starts;
// when none is left, nothing befalls it.
struct SyntheticFate {
    enum class When { Never, AtStart, AtFirstOpen };
    When when = When::Never;
    int signal = 0;
    int slowMs = 0;  // "slow": the time it takes instead of a signal

    // Sends the signal to this process, or takes its time.
    void meet() const;
};

// This helper's fate, taken from the file (while the file can still be reached: before the
// jail).
SyntheticFate takeSyntheticFate();

}  // namespace dw::office
