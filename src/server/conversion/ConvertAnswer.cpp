/*
 * Turns the per-deck outcomes of a finished conversion into the answer the client gets.
 * convertAnswer asks conversionError for the stop's error or the first failed file's error, and
 * gathers the converted decks' pictures. When nothing failed and no JSON was asked, picturesAnswer
 * sends them from disk as one picture or a ZIP. Otherwise the pictures are kept in the result
 * store when there are any and the request was not stopped, and filesJson with fileJson writes
 * each file's result with its links beside the error. errorCodeOf reads that error's code back out
 * of a JSON body.
 */
#include "server/conversion/ConvertAnswer.h"

#include <map>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "fonts/FontReport.h"
#include "job/OutputNames.h"
#include "server/conversion/FontsHeader.h"

namespace dw::server {

namespace {

// Each stop has its own status and code, and only a shutdown carries Retry-After (1 second).
// TimedOut with timeoutSeconds 120 gives 504 "The conversion took longer than 120 seconds."; None,
// and any value not listed, fall through to 500 internal.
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
            return {503, QStringLiteral("shutting_down"),
                    QStringLiteral("The service is shutting down; try again."), 1};
        case StopReason::Cancelled:
            return {409, QStringLiteral("cancelled"), QStringLiteral("The job was cancelled.")};
        case StopReason::ClientGone:
            return {499, QStringLiteral("client_gone"), QStringLiteral("The client went away.")};
        case StopReason::None:
            break;
    }
    return {500, QStringLiteral("internal"), QStringLiteral("The conversion was stopped.")};
}

// A failed deck without a cause counts as FailureKind::Other, and one without a message gets a
// stock one, so an outcome named "talk.pptx" with neither gives "talk.pptx: No picture was made.".
// The status and code both come from the kind.
HttpError fileError(const DeckOutcome& outcome) {
    const FailureKind cause = outcome.cause.value_or(FailureKind::Other);
    const QString message =
        outcome.message.isEmpty() ? QStringLiteral("No picture was made.") : outcome.message;
    HttpError error{statusOfKind(cause), codeOfKind(cause),
                    QStringLiteral("%1: %2").arg(outcome.name, message)};
    if (error.status == 503) {
        error.retryAfterSeconds = 30;  // no helper could be started: not soon
    }
    return error;
}

// Every picture converted, as it is (one) or in a ZIP (several), sent from disk; the fonts
// drawn with other families in a header.
Answer picturesAnswer(const std::vector<DeckOutcome>& outcomes,
                      const std::vector<AnswerPicture>& pictures, PictureFormat format,
                      std::shared_ptr<PrivateFolder> folder) {
    Answer answer;
    // The header goes on both paths below, and is left out when no family was drawn with another.
    if (const QByteArray fonts = fontsHeader(outcomes); !fonts.isEmpty()) {
        answer.headers.emplace_back("Dapplewick-Fonts", fonts);
    }
    // Exactly one picture goes out as the file itself, typed by the format asked, and the answer
    // holds the request's folder the picture lies in.
    if (pictures.size() == 1) {
        answer.contentType = format == PictureFormat::Png ? "image/png" : "image/jpeg";
        answer.file = pictures.front().path;
        answer.nameAttachment(pictures.front().name);
        answer.folder = std::move(folder);
        return answer;
    }
    // Several pictures, or none, go out as a ZIP whose entries keep the pictures' order, deck by
    // deck.
    std::vector<ZipStream::Entry> entries;
    for (const AnswerPicture& picture : pictures) {
        entries.push_back({picture.name, picture.path});
    }
    QString why;
    std::unique_ptr<ZipStream> zip = ZipStream::make(entries, &why);
    if (!zip) {
        return Answer::error({500, QStringLiteral("internal"),
                              QStringLiteral("The pictures could not be sent: %1.").arg(why)});
    }
    answer.contentType = "application/zip";
    answer.zip = std::move(zip);
    // One deck with several pictures names the ZIP after the deck's visible base name; several
    // decks give pictures.zip.
    answer.nameAttachment(outcomes.size() == 1
                              ? baseNameOf(outcomes.front().name, BaseNames::Visible) +
                                    QStringLiteral(".zip")
                              : QStringLiteral("pictures.zip"));
    answer.folder = std::move(folder);
    return answer;
}

// A kept picture's link and its file now, by its name.
struct Link {
    QString url;
    // The kept copy, whose size fileJson reports in place of the first file's.
    QString path;
};

// One file's result in JSON: its pictures (with their links when links is given), or its
// error, and the fonts its text asked for.
QJsonObject fileJson(const DeckOutcome& outcome, const std::map<QString, Link>& links) {
    // Only a converted deck lists slides and pictures. A failed deck that was not stopped gets its
    // own error object, and a stopped one gets neither, the request's error speaking for it. The
    // font report is added whatever the status.
    QJsonObject file{{QStringLiteral("name"), outcome.name},
                     {QStringLiteral("status"), statusWord(outcome.result.status)}};
    if (outcome.result.status == FileResult::Status::Converted) {
        file[QStringLiteral("slides")] = outcome.result.slides;
        QJsonArray shown;
        for (const AnswerPicture& picture : outcome.pictures) {
            QJsonObject entry{{QStringLiteral("name"), picture.name},
                              {QStringLiteral("bytes"), QFileInfo(picture.path).size()}};
            // Links are found by picture name alone. A picture with a link reports the kept file's
            // size and its url; one without reports only the size of the file where it was
            // written.
            const auto link = links.find(picture.name);
            if (link != links.end()) {
                entry[QStringLiteral("bytes")] = QFileInfo(link->second.path).size();
                entry[QStringLiteral("url")] = link->second.url;
            }
            shown.append(entry);
        }
        file[QStringLiteral("pictures")] = shown;
    } else if (outcome.result.status == FileResult::Status::Failed && !outcome.result.stopped) {
        file[QStringLiteral("error")] = errorObject(fileError(outcome));
    }
    addFontReport(file, outcome.result.fonts);
    return file;
}

}  // namespace

// Only code and message: the status goes in the HTTP line and any delay in Retry-After.
QJsonObject errorObject(const HttpError& error) {
    return {{QStringLiteral("code"), error.code}, {QStringLiteral("message"), error.message}};
}

QJsonArray filesJson(const std::vector<DeckOutcome>& outcomes, const ResultStore& store,
                     const std::optional<KeptResults>& kept) {
    std::map<QString, Link> links;
    if (kept) {
        for (const KeptPicture& picture : kept->pictures) {
            links[picture.name] = {store.link(kept->id, picture.name, kept->expires), picture.path};
        }
    }
    QJsonArray files;
    for (const DeckOutcome& outcome : outcomes) {
        files.append(fileJson(outcome, links));
    }
    return files;
}

// A stop wins over failed files. Otherwise the first deck, in upload order, that did not convert
// decides, so with decks 2 and 3 both failed the answer carries deck 2's error.
std::optional<HttpError> conversionError(const std::vector<DeckOutcome>& outcomes,
                                         StopReason stopped, const AnswerChoice& choice) {
    if (stopped != StopReason::None) {
        return stoppedError(stopped, choice);
    }
    for (const DeckOutcome& outcome : outcomes) {
        if (outcome.result.status != FileResult::Status::Converted) {
            return fileError(outcome);
        }
    }
    return std::nullopt;
}

std::vector<KeptPicture> convertedPictures(const std::vector<DeckOutcome>& outcomes) {
    std::vector<KeptPicture> pictures;
    for (const DeckOutcome& outcome : outcomes) {
        if (outcome.result.status == FileResult::Status::Converted) {
            for (const AnswerPicture& picture : outcome.pictures) {
                pictures.push_back({picture.name, picture.path, 0});
            }
        }
    }
    return pictures;
}

Answer convertAnswer(const std::vector<DeckOutcome>& outcomes, StopReason stopped,
                     const AnswerChoice& choice, std::shared_ptr<PrivateFolder> folder,
                     ResultStore& store) {
    const std::optional<HttpError> error = conversionError(outcomes, stopped, choice);
    // Pictures are gathered even beside an error, so that JSON can still link those of the decks
    // that converted.
    std::vector<AnswerPicture> pictures;
    for (const DeckOutcome& outcome : outcomes) {
        if (outcome.result.status == FileResult::Status::Converted) {
            pictures.insert(pictures.end(), outcome.pictures.begin(), outcome.pictures.end());
        }
    }
    // The bare picture answer needs both no error and no JSON; a failed request asked without JSON
    // still gets the JSON body below.
    if (!error && !choice.json) {
        return picturesAnswer(outcomes, pictures, choice.format, std::move(folder));
    }
    // With JSON the pictures are fetched by link, also those of the files that did convert
    // beside an error; the uploads go with the request's folder.
    std::optional<KeptResults> kept;
    // Nothing is kept for a stopped request or without JSON, so its files carry no url and no
    // expiresInSeconds is written. When keeping fails, the whole answer becomes a 500
    // storage_failed.
    if (choice.json && !pictures.empty() && stopped == StopReason::None) {
        QString why;
        kept = store.keep(convertedPictures(outcomes), choice.linkLifetime, &why);
        if (!kept) {
            return Answer::error({500, QStringLiteral("storage_failed"),
                                  QStringLiteral("The pictures could not be kept: %1.").arg(why)});
        }
    }
    QJsonObject document{{QStringLiteral("files"), filesJson(outcomes, store, kept)}};
    if (kept) {
        document[QStringLiteral("expiresInSeconds")] =
            static_cast<qint64>(choice.linkLifetime.count());
    }
    if (error) {
        document[QStringLiteral("error")] = errorObject(*error);
    }
    // The error's status, or 200 when every deck converted; the body is compact JSON ending in a
    // newline.
    Answer answer = Answer::json(error ? error->status : 200,
                                 QJsonDocument(document).toJson(QJsonDocument::Compact) + '\n');
    // Retry-After only when the error names a delay, such as 1 second for a shutdown or 30 for a
    // 503 from a file.
    if (error && error->retryAfterSeconds > 0) {
        answer.headers.emplace_back("Retry-After", QByteArray::number(error->retryAfterSeconds));
    }
    return answer;
}

// Answers that are not JSON, or are below 400, give an empty code. So does a body that does not
// parse or has no error.code, since Qt's JSON types yield empty values then.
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
