#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace dw::server {

// Signs what a link leads to with its expiry (HMAC-SHA256 over a secret every replica of a
// fleet shares), so that any replica can tell a link it did not make from a forged or
// lengthened one without asking the one that made it.
class LinkSigner {
  public:
    // The secret on the first line of file (at least 16 bytes); nothing, with the reason,
    // when the file cannot give one.
    static std::optional<LinkSigner> fromFile(const QString& file, QString* error);
    // A secret of this process's own: its links are good for it alone.
    static LinkSigner random();

    // The signature of what (an id and a picture's name, say) until expires (Unix seconds).
    QString sign(const QString& what, qint64 expires) const;
    // Whether signature is what's until expires; compared in constant time.
    bool verifies(const QString& what, qint64 expires, const QString& signature) const;

  private:
    explicit LinkSigner(QByteArray secret) : secret_(std::move(secret)) {}
    QByteArray secret_;
};

}  // namespace dw::server
