#include "report/StepTrap.h"

namespace dw {

QString StepTrap::descriptionOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

void StepTrap::report(std::exception_ptr error) {
    StepFailure failure{descriptionOf(error), location_, current_, 0, false};
    try {
        std::rethrow_exception(error);
    } catch (const ConsequentFailure& consequence) {
        failure.number = consequence.number();
        failure.consequence = true;
    } catch (const Failure& other) {
        failure.number = other.number();
    } catch (...) {
    }
    sink_.report(failure);
}

}  // namespace dw
