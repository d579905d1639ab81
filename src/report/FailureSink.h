#pragma once

#include <QString>

#include "report/Failure.h"
#include "report/FailureKind.h"

namespace dw {

class Dialogs;

// One failed step of a numbered procedure: what the "Application Error" report shows, and
// what a conversion's result carries for each of its failures.
struct StepFailure {
    QString description;
    QString location;  // the procedure, as the report names it ("in ….SaveEachSlideAsImage ")
    int step = 0;
    int number = 0;  // the error number the failure carried
    // Only follows from an earlier failure of the same file (nothing open, so nothing to count
    // or close): not a cause of its own.
    bool consequence = false;
    FailureKind kind = FailureKind::Other;
    QString detail;  // what a library said about it: for --verbose and logs

    // The procedure's own name, the last part of the location ("SaveEachSlideAsImage").
    QString procedure() const;

    // A failure as one step's (none: a file refused before any procedure ran).
    static StepFailure of(const Failure& failure, QString location = {}, int step = 0,
                          bool consequence = false) {
        return {failure.description(), std::move(location), step, failure.number(), consequence,
                failure.kind(),        failure.detail()};
    }
};

// Where the step trap sends what failed.
class FailureSink {
  public:
    virtual ~FailureSink() = default;
    virtual void report(const StepFailure& failure) = 0;
};

// Shows each failure as the "Application Error" box and returns when it is closed.
class ReportBoxes : public FailureSink {
  public:
    explicit ReportBoxes(Dialogs& dialogs) : dialogs_(dialogs) {}
    void report(const StepFailure& failure) override;

  private:
    Dialogs& dialogs_;
};

}  // namespace dw
