#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "pictures/SavePicture.h"
#include "server/conversion/RequestConversion.h"
#include "server/http/Answer.h"
#include "server/store/LinkStore.h"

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
// failed gives its error, with the files' results. Pictures to be fetched by link are kept in
// links, with their folder.
Answer convertAnswer(const std::vector<DeckOutcome>& outcomes, StopReason stopped,
                     const AnswerChoice& choice, std::shared_ptr<PrivateFolder> folder,
                     LinkStore& links);

// The error code an answer carries, for the log and the metrics ("" for a success).
QString errorCodeOf(const Answer& answer);

}  // namespace dw::server
