/*
 * Runs an open callback up to the allowed number of attempts. It retries only when the exception
 * is ApplicationLost and stops at any other failure. With mindChanges it checks the deck snapshot
 * before each attempt and after a success, and a changed file becomes an Unreadable failure.
 */
#include "render/OpenAttempts.h"

#include "helpers/ApplicationLoss.h"
#include "helpers/DeckSnapshot.h"
#include "report/CaughtFailure.h"

namespace dw {

namespace {

bool isLoss(const std::exception_ptr& error) {
    try {
        // Rethrowing tests the stored exception's type; any other type counts as no loss.
        std::rethrow_exception(error);
    } catch (const ApplicationLost&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

Failure changedWhileConverted(const QString& path) {
    return Failure(
        QStringLiteral("The file \"%1\" changed while it was being converted.").arg(path),
        FailureKind::Unreadable);
}

std::optional<Failure> openWithRetries(const QString& path, const DeckSnapshot& deck,
                                       OpenAttempts how, const std::function<void()>& open,
                                       std::chrono::steady_clock::duration* took) {
    using Clock = std::chrono::steady_clock;
    std::optional<Failure> failure;
    for (int attempt = 1; attempt <= how.attempts; ++attempt) {
        // Rewritten since the first helper read it: this one would read another deck (after
        // a lost helper, the loss is what is said).
        if (how.mindChanges && deck.changed()) {
            // After a lost helper, the loss already recorded is reported instead of the change.
            return failure ? failure : changedWhileConverted(path);
        }
        const Clock::time_point start = Clock::now();
        try {
            open();
            // took is set only for the attempt that succeeded.
            if (took) {
                *took = Clock::now() - start;
            }
            if (how.mindChanges && deck.changed()) {
                return changedWhileConverted(path);
            }
            return std::nullopt;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            failure = caughtFailure(error);
            if (!isLoss(error)) {
                break;
            }
        }
    }
    return failure;
}

}  // namespace dw
