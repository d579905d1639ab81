#include "server/web/WebAnswers.h"

#include "server/web/Embedded.h"

namespace dw::server {

Answer pageAnswer() {
    Answer answer;
    answer.contentType = "text/html; charset=utf-8";
    answer.body = QByteArray(pageDocument());
    // Its own script and style only; pictures are shown from what it fetched (blob:).
    answer.headers.emplace_back("Content-Security-Policy",
                                "default-src 'none'; script-src 'unsafe-inline'; "
                                "style-src 'unsafe-inline'; img-src blob:; connect-src 'self'; "
                                "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    answer.headers.emplace_back("Referrer-Policy", "no-referrer");
    return answer;
}

Answer openApiAnswer() {
    return Answer::json(200, QByteArray(openApiDocument()));
}

}  // namespace dw::server
