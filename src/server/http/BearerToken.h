#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace dw::server {

// The secret requests must show as "Authorization: Bearer TOKEN". Kept only as its SHA-256
// digest, and compared in constant time, so neither its length nor its bytes leak through
// how long a refusal takes.
class BearerToken {
  public:
    // The token in file (its first line, without the line break and surrounding blanks);
    // nothing, with the reason, when the file cannot be read or holds no token.
    static std::optional<BearerToken> fromFile(const QString& file, QString* error);

    // Whether an Authorization header's value carries the token.
    bool accepts(const QByteArray& authorization) const;

  private:
    explicit BearerToken(QByteArray digest) : digest_(std::move(digest)) {}
    QByteArray digest_;
};

}  // namespace dw::server
