#pragma once

#include "report/Failure.h"

namespace dw {

// Failures that cost the presentation application itself, told apart so that the render
// scheduler knows whether another try can help. Both are Failures with the words for the
// user; whoever does not care catches them as such.

// The application was lost in the middle of a request: it died (killed, crashed), was found
// stopped at its deadline, or sent what could not be read. A fresh one may well do. One that
// is still at work at its deadline is stuck on the presentation, a plain Failure.
class ApplicationLost : public Failure {
  public:
    explicit ApplicationLost(QString description, FailureKind kind = FailureKind::HelperLost)
        : Failure(std::move(description), kind) {}
};

// The application grew past its memory limit and was ended. The presentation is what needs
// the memory: another try would only end the same way.
class ApplicationOutgrown : public Failure {
  public:
    explicit ApplicationOutgrown(QString description, FailureKind kind = FailureKind::TooMuchMemory)
        : Failure(std::move(description), kind) {}
};

}  // namespace dw
