/*
 * Reports a step's exception to the trap's sink, tagged with the trap's location and current step.
 */
#include "report/StepTrap.h"

#include "report/CaughtFailure.h"

namespace dw {

QString StepTrap::descriptionOf(std::exception_ptr error) {
    return caughtFailure(error).description();
}

void StepTrap::report(std::exception_ptr error) {
    const Failure caught = caughtFailure(error);
    bool consequence = false;
    try {
        // Rethrown again because caughtFailure returns a plain Failure, which no longer shows
        // whether it was a ConsequentFailure.
        std::rethrow_exception(error);
    } catch (const ConsequentFailure&) {
        consequence = true;
    } catch (...) {
    }
    sink_.report(StepFailure::of(caught, location_, current_, consequence));
}

}  // namespace dw
