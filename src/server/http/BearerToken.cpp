/*
 * Loads the token from a file as its SHA-256 digest and checks Authorization values by comparing
 * digests, so the loop always runs over the stored digest's full length whatever the header holds.
 */
#include "server/http/BearerToken.h"

#include <QCryptographicHash>
#include <QFile>

namespace dw::server {

namespace {

QByteArray digestOf(const QByteArray& token) {
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

}  // namespace

std::optional<BearerToken> BearerToken::fromFile(const QString& file, QString* error) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the token file %1 cannot be read: %2").arg(file, in.errorString());
        return std::nullopt;
    }
    // Only the first 4096 bytes are read, and only the first line is kept, trimmed. A file whose
    // first line is blank therefore yields no token.
    const QByteArray token = in.read(4096).split('\n').constFirst().trimmed();
    if (token.isEmpty()) {
        *error = QStringLiteral("the token file %1 holds no token").arg(file);
        return std::nullopt;
    }
    return BearerToken(digestOf(token));
}

bool BearerToken::accepts(const QByteArray& authorization) const {
    static const QByteArray scheme("bearer ");
    const QByteArray given = authorization.trimmed();
    // The scheme matches in any case and needs at least one byte after "bearer ". The value is
    // trimmed first, so "  Bearer abc " is checked as the token "abc".
    const bool bearer =
        given.size() > scheme.size() && given.left(scheme.size()).toLower() == scheme;
    // The digests are compared byte by byte to the end, whatever the scheme said.
    const QByteArray digest = digestOf(bearer ? given.mid(scheme.size()).trimmed() : given);
    // A missing or wrong scheme seeds difference with 1, so the result is false even if the whole
    // header's digest matched; the loop still runs its full length.
    unsigned char difference = bearer ? 0 : 1;
    for (qsizetype i = 0; i < digest_.size(); ++i) {
        difference |= static_cast<unsigned char>(digest_[i] ^ digest[i]);
    }
    return difference == 0;
}

}  // namespace dw::server
