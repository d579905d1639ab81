/*
 * Splits the path after /v1/results/ at its first slash into an id and a picture name, reads
 * expires as an integer, and passes both with the signature to the store; a missing slash, a
 * non-numeric expiry or no file all give the same 404.
 */
#include "server/store/LinkAnswer.h"

#include "server/store/ResultStore.h"

namespace dw::server {

Answer linkAnswer(const ResultStore& store, const QString& path, const QString& expires,
                  const QString& signature) {
    // Example: /v1/results/ab12/slide-1.png gives id ab12 and name slide-1.png; a name may itself
    // hold further slashes.
    const QString rest = path.mid(QStringLiteral("/v1/results/").size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    bool number = false;
    const qint64 until = expires.toLongLong(&number);
    const std::optional<QString> file =
        slash < 0 || !number ? std::nullopt
                             : store.find(rest.left(slash), rest.mid(slash + 1), until, signature);
    if (!file) {
        return Answer::error({404, QStringLiteral("not_found"),
                              QStringLiteral("No such picture, or its link has expired.")});
    }
    Answer answer;
    // Any file not ending in .png is served as JPEG.
    answer.contentType = file->endsWith(QStringLiteral(".png")) ? "image/png" : "image/jpeg";
    answer.file = *file;
    answer.nameAttachment(rest.mid(slash + 1));
    return answer;
}

}  // namespace dw::server
