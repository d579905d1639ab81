#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "pictures/SavePicture.h"
#include "server/conversion/RequestConversion.h"
#include "server/http/Answer.h"
#include "server/store/ResultStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace dw::server {

struct AnswerChoice {
    bool json = false;  // the client asked for application/json
    PictureFormat format = PictureFormat::Jpeg;
    std::chrono::seconds linkLifetime{60};
    int timeoutSeconds = 0;
    int maxSlides = 0;
};

// The answer to a conversion request that has finished: every file converted gives one
// picture (image/jpeg or image/png) when there is exactly one, else a ZIP of them, or with
// JSON the files' results with a link for each picture; a request stopped or with a file that
// failed gives its error, with the files' results. Pictures to be fetched by link are moved
// into the result store; the request's folder, with its uploads, goes with the answer.
Answer convertAnswer(const std::vector<DeckOutcome>& outcomes, StopReason stopped,
                     const AnswerChoice& choice, std::shared_ptr<PrivateFolder> folder,
                     ResultStore& store);

// The error a finished conversion earns, if any: its stop's, else its first failed file's.
std::optional<HttpError> conversionError(const std::vector<DeckOutcome>& outcomes,
                                         StopReason stopped, const AnswerChoice& choice);
// The pictures of the files converted, in order.
std::vector<KeptPicture> convertedPictures(const std::vector<DeckOutcome>& outcomes);
// Each file's result in JSON, with its pictures' links from kept (when they were kept).
QJsonArray filesJson(const std::vector<DeckOutcome>& outcomes, const ResultStore& store,
                     const std::optional<KeptResults>& kept);
QJsonObject errorObject(const HttpError& error);

// The error code an answer carries, for the log and the metrics ("" for a success).
QString errorCodeOf(const Answer& answer);

}  // namespace dw::server
