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
    reportApplicationError(dialogs_, location_, current_, descriptionOf(error));
}

}  // namespace dw
