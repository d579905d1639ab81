#pragma once

#include <functional>

#include <QString>

#include "report/Failure.h"

namespace dw::test {

// The Failure that action throws, or one that says "(no failure)".
inline Failure failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure;
    }
    return Failure(QStringLiteral("(no failure)"));
}

// The description of the Failure that action throws, or "(no failure)".
inline QString descriptionOf(const std::function<void()>& action) {
    return failureOf(action).description();
}

// The kind of the Failure that action throws (Other when none is thrown).
inline FailureKind kindOf(const std::function<void()>& action) {
    return failureOf(action).kind();
}

}  // namespace dw::test
