/*
 * Reversibly encodes text with a repeating key. Each UTF-8 byte of the text has the next key byte
 * added, wrapping by 255, and is stored as one character. unscrambleText subtracts the same bytes
 * in the same order and decodes the UTF-8. Both throw Failure on an empty key or a length over
 * 32767, and unscrambling also throws on any character above 255.
 */
#include "settings/Scramble.h"

#include <QByteArray>

#include "report/Failure.h"

namespace dw {

namespace {

// The longest text the scrambler takes; the sample list never comes near it.
constexpr qsizetype kMaxLength = 32767;

QByteArray bytesOfKey(const QString& key) {
    QByteArray bytes = key.toUtf8();
    if (bytes.isEmpty()) {
        throw Failure(QStringLiteral("Invalid procedure call or argument"), kErrInvalidCall);
    }
    return bytes;
}

void checkLength(qsizetype length) {
    if (length > kMaxLength) {
        throw Failure(QStringLiteral("Overflow"), kErrOverflow);
    }
}

}  // namespace

QString scrambleText(const QString& text, const QString& key) {
    const QByteArray plain = text.toUtf8();
    const QByteArray keyBytes = bytesOfKey(key);
    // The limit counts UTF-8 bytes, and each byte becomes one result character, so a scrambled
    // text also passes unscrambling's length check.
    checkLength(plain.size());
    QString result;
    result.reserve(plain.size());
    qsizetype k = 0;
    for (const char byte : plain) {
        const int c = static_cast<unsigned char>(byte);
        const int f = static_cast<unsigned char>(keyBytes.at(k));
        // The key repeats: with a 3-byte key, text bytes 0, 3 and 6 all use key byte 0.
        k = (k + 1) % keyBytes.size();
        int v = c + f;
        if (v > 255) {
            // Sums run from 0 to 510, and subtracting 255 keeps them under 256: byte 200 with key
            // byte 100 gives 45.
            v -= 255;
        }
        result.append(QChar(static_cast<char16_t>(v)));
    }
    return result;
}

QString unscrambleText(const QString& text, const QString& key) {
    const QByteArray keyBytes = bytesOfKey(key);
    checkLength(text.size());
    QByteArray plain;
    plain.reserve(text.size());
    qsizetype k = 0;
    for (const QChar ch : text) {
        const int d = ch.unicode();
        if (d > 255) {
            throw Failure(QStringLiteral("Invalid procedure call or argument"), kErrInvalidCall);
        }
        const int e = static_cast<unsigned char>(keyBytes.at(k));
        int v = d - e;
        if (v < 1) {
            // This undoes the wrap: 45 - 100 = -55, plus 255, gives 200 again.
            v += 255;
        }
        plain.append(static_cast<char>(v));
        k = (k + 1) % keyBytes.size();
    }
    return QString::fromUtf8(plain);
}

}  // namespace dw
