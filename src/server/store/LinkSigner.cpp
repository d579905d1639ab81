/*
 * Holds an HMAC-SHA256 secret, read from the first line of a file or made at random, and signs and
 * checks link strings with it; verifies recomputes the signature through sign and compares the two
 * hex strings byte by byte.
 */
#include "server/store/LinkSigner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>

#include "server/log/RequestId.h"

namespace dw::server {

std::optional<LinkSigner> LinkSigner::fromFile(const QString& file, QString* error) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("cannot read the link secret file %1: %2").arg(file, in.errorString());
        return std::nullopt;
    }
    // Only the first line counts, trimmed of surrounding whitespace, so its line break is not part
    // of the secret.
    const QByteArray secret = in.readLine(4096).trimmed();
    if (secret.size() < 16) {
        *error = QStringLiteral(
                     "the link secret file %1 holds no secret of 16 bytes or more "
                     "on its first line")
                     .arg(file);
        return std::nullopt;
    }
    return LinkSigner(secret);
}

LinkSigner LinkSigner::random() {
    // 32 random bytes as 64 hex characters, whose ASCII bytes are the secret.
    return LinkSigner(randomHex(32).toLatin1());
}

QString LinkSigner::sign(const QString& what, qint64 expires) const {
    // The newline keeps what and the decimal expiry apart in the message: ("x", 90) is signed as
    // "x\n90".
    const QByteArray message = what.toUtf8() + '\n' + QByteArray::number(expires);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, secret_, QCryptographicHash::Sha256).toHex());
}

bool LinkSigner::verifies(const QString& what, qint64 expires, const QString& signature) const {
    const QByteArray expected = sign(what, expires).toLatin1();
    const QByteArray given = signature.toLatin1();
    if (given.size() != expected.size()) {
        return false;
    }
    // Every byte is XORed and ORed in, with no early exit, so the time taken does not depend on
    // where the first difference lies.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
    }
    return difference == 0;
}

}  // namespace dw::server
