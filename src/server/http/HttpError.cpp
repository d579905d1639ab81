#include "server/http/HttpError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace dw::server {

QByteArray HttpError::json() const {
    const QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

int statusOfCause(FailureCause cause) {
    switch (cause) {
        case FailureCause::NotAPresentation:
            return 415;
        case FailureCause::PasswordProtected:
        case FailureCause::Unreadable:
        case FailureCause::NoSuchSlide:
        case FailureCause::PictureTooLarge:
        case FailureCause::TooMuchMemory:
        case FailureCause::Other:
            return 422;
        case FailureCause::HelperLost:
            // Lost twice, its first try's loss retried: the service's trouble, not the deck's
            // for all a client can tell.
            return 502;
        case FailureCause::Unavailable:
            return 503;
        case FailureCause::TimedOut:
            return 504;
        case FailureCause::WriteFailed:
        case FailureCause::Stopped:
            return 500;
    }
    return 500;
}

}  // namespace dw::server
