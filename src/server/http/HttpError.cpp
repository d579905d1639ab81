/*
 * Renders an HTTP error as compact JSON, {"error":{"code":...,"message":...}} plus a newline. It
 * also maps each FailureKind of a failed conversion to an HTTP status and to a snake_case code. A
 * kind left out of either switch falls through to 500 and "conversion_failed".
 */
#include "server/http/HttpError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace dw::server {

QByteArray HttpError::json() const {
    const QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    // Compact output keeps the whole body on one line, and the appended '\n' ends that line.
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

int statusOfKind(FailureKind kind) {
    switch (kind) {
        // A file that is not a presentation at all gets 415; the content-level failures below get
        // 422.
        case FailureKind::NotAPresentation:
            return 415;
        case FailureKind::PasswordProtected:
        case FailureKind::Unreadable:
        case FailureKind::NoSuchSlide:
        case FailureKind::PictureTooLarge:
        case FailureKind::TooMuchMemory:
        case FailureKind::TooMuchScratchSpace:
        case FailureKind::Other:
            return 422;
        case FailureKind::HelperLost:
            // Lost twice, its first try's loss retried: the service's trouble, not the deck's
            // for all a client can tell.
            return 502;
        // Unavailable maps to 503. Answer::error adds Retry-After to it only when the HttpError
        // carries retryAfterSeconds.
        case FailureKind::Unavailable:
            return 503;
        case FailureKind::TimedOut:
            return 504;
        // Failures on the service's own side that have no more specific status get 500.
        case FailureKind::WriteFailed:
        case FailureKind::Stopped:
            return 500;
    }
    // This is reached only for a value outside the enum's named kinds, such as one cast from an
    // integer.
    return 500;
}

QString codeOfKind(FailureKind kind) {
    switch (kind) {
        case FailureKind::PasswordProtected:
            return QStringLiteral("password_protected");
        case FailureKind::NotAPresentation:
            return QStringLiteral("not_a_presentation");
        case FailureKind::Unreadable:
            return QStringLiteral("unreadable");
        case FailureKind::NoSuchSlide:
            return QStringLiteral("no_such_slide");
        case FailureKind::PictureTooLarge:
            return QStringLiteral("picture_too_large");
        case FailureKind::TooMuchMemory:
            return QStringLiteral("too_much_memory");
        case FailureKind::TooMuchScratchSpace:
            return QStringLiteral("too_much_scratch_space");
        case FailureKind::TimedOut:
            // This code names the helper, unlike the TimedOut kind.
            return QStringLiteral("helper_timed_out");
        case FailureKind::HelperLost:
            return QStringLiteral("helper_lost");
        case FailureKind::Unavailable:
            return QStringLiteral("unavailable");
        case FailureKind::WriteFailed:
            return QStringLiteral("write_failed");
        case FailureKind::Stopped:
            return QStringLiteral("stopped");
        // Other shares the generic code with any unnamed value.
        case FailureKind::Other:
            break;
    }
    return QStringLiteral("conversion_failed");
}

}  // namespace dw::server
