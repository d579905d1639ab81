/*
 * Turns any caught exception into a Failure, so callers handle one type whatever was thrown.
 */
#include "report/CaughtFailure.h"

#include <new>

namespace dw {

Failure caughtFailure(std::exception_ptr error) {
    try {
        // Rethrowing lets the catches pick the case; Failure comes before std::exception, from
        // which it derives, so its own kind and number survive.
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return Failure(QStringLiteral("Out of memory"), FailureKind::TooMuchMemory);
    } catch (const std::exception& e) {
        // A library's own words ("basic_string::compare ...") mean nothing to a user.
        return Failure(QStringLiteral("An unexpected error occurred."))
            .setDetail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Failure(QStringLiteral("Unknown failure"));
    }
}

}  // namespace dw
