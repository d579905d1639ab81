/*
 * Decides per file whether a failure gets a box: the first one always, later ones only when
 * followOnBoxes is empty or returns true.
 */
#include "app/run/FailureBoxes.h"

namespace dw {

FailureBoxes::FailureBoxes(std::function<bool()> followOnBoxes)
    : followOnBoxes_(std::move(followOnBoxes)) {}

void FailureBoxes::startRun() {
    boxed_.clear();
}

bool FailureBoxes::shows(int file) {
    const bool first = boxed_.insert(file).second;
    return first || !followOnBoxes_ || followOnBoxes_();
}

}  // namespace dw
