#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dw::server {

// The hosts a job's callback may call, as the operator allowed them (--callback-host): a URL
// a client gives is called only when it is http or https, names no user, and its host is one
// of them exactly (no address a client could aim at another machine otherwise).
class CallbackHosts {
  public:
    explicit CallbackHosts(QStringList hosts) : hosts_(std::move(hosts)) {}

    // Nothing when url may be called; else why not, in the client's words.
    std::optional<QString> refusal(const QString& url) const;

  private:
    QStringList hosts_;
};

// POSTs body (JSON) to url once, within timeoutSeconds, following no redirect. False, with
// the reason, when it did not get a 2xx answer.
bool postCallback(const QString& url, const QByteArray& body, int timeoutSeconds, QString* why);

}  // namespace dw::server
