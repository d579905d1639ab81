/*
 * Builds the HTTP answer to a conversion request from each presentation's outcome and any reason
 * the work stopped. One error is chosen first: a stop reason wins, otherwise the first failed
 * file. With no error and no JSON asked for, the pictures go out raw, one as an image or several
 * as a zip stream. Otherwise a JSON document lists every file, with download links kept in the
 * LinkStore when possible, and carries the error and its status.
 */
#include "server/ConvertAnswer.h"

#include <map>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "job/OutputNames.h"

namespace dw::server {

namespace {

// Maps why the work stopped to a status, a code and a message; 499 is not a standard status but
// names a client that left.
HttpError stoppedError(StopReason stopped, const AnswerChoice& choice) {
    switch (stopped) {
        case StopReason::TimedOut:
            return {504, QStringLiteral("timeout"),
                    QStringLiteral("The conversion took longer than %1 seconds.")
                        .arg(choice.timeoutSeconds)};
        case StopReason::TooManySlides:
            return {413, QStringLiteral("too_many_slides"),
                    QStringLiteral("The presentations have more than the %1 slides a request "
                                   "may have rendered.")
                        .arg(choice.maxSlides)};
        case StopReason::ShuttingDown:
            // The trailing 1 is retryAfterSeconds: a shutdown asks the client to retry after one
            // second.
            return {503, QStringLiteral("shutting_down"),
                    QStringLiteral("The service is shutting down; try again."), 1};
        case StopReason::ClientGone:
            return {499, QStringLiteral("client_gone"), QStringLiteral("The client went away.")};
        case StopReason::None:
            break;
    }
    // Reached for None and for any value the switch does not name.
    return {500, QStringLiteral("internal"), QStringLiteral("The conversion was stopped.")};
}

QJsonObject errorObject(const HttpError& error) {
    return {{QStringLiteral("code"), error.code}, {QStringLiteral("message"), error.message}};
}

HttpError fileError(const DeckOutcome& outcome) {
    // A file with no cause recorded is treated as Other, which codeOfKind reports as
    // conversion_failed.
    const FailureKind cause = outcome.cause.value_or(FailureKind::Other);
    const QString message =
        outcome.message.isEmpty() ? QStringLiteral("No picture was made.") : outcome.message;
    // The message names the file: a deck "a.pptx" with no message gives "a.pptx: No picture was
    // made."
    HttpError error{statusOfKind(cause), codeOfKind(cause),
                    QStringLiteral("%1: %2").arg(outcome.name, message)};
    if (error.status == 503) {
        error.retryAfterSeconds = 30;  // no helper could be started: not soon
    }
    return error;
}

}  // namespace

Answer convertAnswer(const std::vector<DeckOutcome>& outcomes, StopReason stopped,
                     const AnswerChoice& choice, std::shared_ptr<PrivateFolder> folder,
                     LinkStore& links) {
    // Only one error goes into an answer; a stop reason set here is never replaced by a file's
    // failure.
    std::optional<HttpError> error;
    if (stopped != StopReason::None) {
        error = stoppedError(stopped, choice);
    }
    std::vector<AnswerPicture> pictures;
    for (const DeckOutcome& outcome : outcomes) {
        if (outcome.result.status != FileResult::Status::Converted) {
            // Only the first failed file in order becomes the answer's error; later ones still
            // appear in the JSON file list.
            if (!error) {
                error = fileError(outcome);
            }
            continue;
        }
        pictures.insert(pictures.end(), outcome.pictures.begin(), outcome.pictures.end());
    }
    if (!error && !choice.json) {
        // Exactly one picture goes out as the image itself; any other count, none included, goes
        // out as a zip.
        if (pictures.size() == 1) {
            Answer answer;
            answer.contentType = choice.format == PictureFormat::Png ? "image/png" : "image/jpeg";
            answer.file = pictures.front().path;
            answer.nameAttachment(pictures.front().name);
            answer.folder = std::move(folder);
            return answer;
        }
        std::vector<ZipStream::Entry> entries;
        for (const AnswerPicture& picture : pictures) {
            entries.push_back({picture.name, picture.path});
        }
        QString why;
        // On failure make leaves its reason in why, which the 500 answer quotes.
        std::unique_ptr<ZipStream> zip = ZipStream::make(entries, &why);
        if (!zip) {
            return Answer::error({500, QStringLiteral("internal"),
                                  QStringLiteral("The pictures could not be sent: %1.").arg(why)});
        }
        Answer answer;
        answer.contentType = "application/zip";
        answer.zip = std::move(zip);
        // A single deck names the zip after its base name; several decks share the name
        // pictures.zip.
        answer.nameAttachment(outcomes.size() == 1
                                  ? baseNameOf(outcomes.front().name, BaseNames::Visible) +
                                        QStringLiteral(".zip")
                                  : QStringLiteral("pictures.zip"));
        answer.folder = std::move(folder);
        return answer;
    }

    // The files' results, in JSON: with links when asked for, and always with an error.
    QString linkId;
    // Links are kept only for a JSON answer that has pictures and was not stopped; a file's
    // failure alone does not prevent them. The folder then passes to the link store.
    if (choice.json && !pictures.empty() && stopped == StopReason::None) {
        std::map<QString, QString> named;
        for (const AnswerPicture& picture : pictures) {
            // Keyed by picture name, so two pictures with one name leave only the later path.
            named[picture.name] = picture.path;
        }
        linkId = links.keep(std::move(folder), std::move(named), choice.linkLifetime);
    }
    QJsonArray files;
    for (const DeckOutcome& outcome : outcomes) {
        QJsonObject file{{QStringLiteral("name"), outcome.name},
                         {QStringLiteral("status"), statusWord(outcome.result.status)}};
        if (outcome.result.status == FileResult::Status::Converted) {
            file[QStringLiteral("slides")] = outcome.result.slides;
            QJsonArray shown;
            for (const AnswerPicture& picture : outcome.pictures) {
                QJsonObject entry{{QStringLiteral("name"), picture.name},
                                  {QStringLiteral("bytes"), QFileInfo(picture.path).size()}};
                if (!linkId.isEmpty()) {
                    // The name is percent-encoded, so "slide 1.png" becomes
                    // /v1/results/<id>/slide%201.png.
                    entry[QStringLiteral("url")] =
                        QStringLiteral("/v1/results/%1/%2")
                            .arg(linkId,
                                 QString::fromLatin1(QUrl::toPercentEncoding(picture.name)));
                }
                shown.append(entry);
            }
            file[QStringLiteral("pictures")] = shown;
        } else if (outcome.result.status == FileResult::Status::Failed && !outcome.result.stopped) {
            file[QStringLiteral("error")] = errorObject(fileError(outcome));
        }
        files.append(file);
    }
    QJsonObject document{{QStringLiteral("files"), files}};
    if (!linkId.isEmpty()) {
        document[QStringLiteral("expiresInSeconds")] =
            static_cast<qint64>(choice.linkLifetime.count());
    }
    if (error) {
        document[QStringLiteral("error")] = errorObject(*error);
    }
    Answer answer = Answer::json(error ? error->status : 200,
                                 QJsonDocument(document).toJson(QJsonDocument::Compact) + '\n');
    // Set for a shutdown (1 second) or a file failure whose status is 503 (30 seconds).
    if (error && error->retryAfterSeconds > 0) {
        answer.headers.emplace_back("Retry-After", QByteArray::number(error->retryAfterSeconds));
    }
    return answer;
}

// Empty for a success or a non-JSON answer; a body without error.code also gives empty, as Qt's
// JSON lookups yield empty values for missing keys.
QString errorCodeOf(const Answer& answer) {
    if (answer.status < 400 || answer.contentType != "application/json") {
        return {};
    }
    return QJsonDocument::fromJson(answer.body)
        .object()
        .value(QStringLiteral("error"))
        .toObject()
        .value(QStringLiteral("code"))
        .toString();
}

}  // namespace dw::server
