#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QString>

#include "dialogs/Dialogs.h"
#include "report/ErrorReport.h"
#include "report/Failure.h"
#include "report/FailureSink.h"

namespace dw {

// The trap every numbered procedure carries: a step that throws is reported with its number
// and the procedure goes on with the next step; a test that throws counts as passed.
// Reports go to a sink: the "Application Error" box (given Dialogs), or a conversion's
// record of its failures.
class StepTrap {
  public:
    StepTrap(Dialogs& dialogs, QString location)
        : boxes_(std::in_place, dialogs), sink_(*boxes_), location_(std::move(location)) {}
    StepTrap(FailureSink& sink, QString location) : sink_(sink), location_(std::move(location)) {}
    StepTrap(const StepTrap&) = delete;
    StepTrap& operator=(const StepTrap&) = delete;

    // Runs action as step n. Returns false when it failed (after the report).
    template <typename Action>
    bool step(int n, Action&& action) {
        current_ = n;
        try {
            std::forward<Action>(action)();
            return true;
        } catch (...) {
            report(std::current_exception());
            return false;
        }
    }

    // Runs predicate as step n: its value, or true when it failed (after the report).
    template <typename Predicate>
    bool test(int n, Predicate&& predicate) {
        current_ = n;
        try {
            return static_cast<bool>(std::forward<Predicate>(predicate)());
        } catch (...) {
            report(std::current_exception());
            return true;
        }
    }

    // Runs producer as step n: its value, or fallback when it failed (after the report).
    template <typename T, typename Producer>
    T value(int n, T fallback, Producer&& producer) {
        current_ = n;
        try {
            return std::forward<Producer>(producer)();
        } catch (...) {
            report(std::current_exception());
            return fallback;
        }
    }

    int currentStep() const { return current_; }
    const QString& location() const { return location_; }
    FailureSink& sink() const { return sink_; }

    // The description a caught exception carries.
    static QString descriptionOf(std::exception_ptr error);

  private:
    void report(std::exception_ptr error);

    std::optional<ReportBoxes> boxes_;
    FailureSink& sink_;
    QString location_;
    int current_ = 0;
};

}  // namespace dw
