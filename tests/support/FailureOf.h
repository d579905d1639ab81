#pragma once

#include <functional>

#include <QString>

#include "report/Failure.h"

namespace dw::test {

// The description of the Failure that action throws, or "(no failure)".
inline QString descriptionOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return QStringLiteral("(no failure)");
}

}  // namespace dw::test
