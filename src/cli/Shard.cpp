#include "cli/Shard.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace dw::cli {

std::optional<Shard> Shard::parse(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,6})/([0-9]{1,6})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int index = match.captured(1).toInt();
    const int count = match.captured(2).toInt();
    if (index < 1 || index > count) {
        return std::nullopt;
    }
    return Shard{index, count};
}

bool Shard::takes(const QString& keyPath) const {
    // A cryptographic hash: the same on every machine and in every Qt version, and spread
    // evenly however alike the names are.
    const QByteArray digest =
        QCryptographicHash::hash(keyPath.toUtf8(), QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | static_cast<unsigned char>(digest.at(i));
    }
    return static_cast<int>(value % static_cast<quint64>(count)) == index - 1;
}

}  // namespace dw::cli
