/*
 * Decides whether a job's callback URL may be called, and makes that call with libcurl.
 * CallbackHosts::refusal() checks the URL's scheme, user part and host against the operator's
 * list. postCallback() then sends one JSON POST and treats only a 2xx status as success.
 */
#include "server/jobs/Callback.h"

#include <curl/curl.h>

#include <memory>

#include <QUrl>

namespace dw::server {

namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeadersDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Throws away the callback's answer body. Returning the full count tells libcurl the data was
// taken; a smaller count would end the transfer with an error.
size_t discard(char* /*data*/, size_t size, size_t count, void* /*user*/) {
    return size * count;
}

}  // namespace

std::optional<QString> CallbackHosts::refusal(const QString& url) const {
    // StrictMode makes malformed URLs invalid instead of being fixed up by tolerant parsing.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        return QStringLiteral("callback is an http or https URL");
    }
    if (!parsed.userInfo().isEmpty()) {
        // A URL carrying a user name or password is refused whatever its host.
        return QStringLiteral("callback names no user");
    }
    const QString host = parsed.host().toLower();
    for (const QString& allowed : hosts_) {
        // Hosts match exactly, apart from case. A subdomain of an allowed host does not match.
        if (host == allowed.toLower()) {
            return std::nullopt;
        }
    }
    // The host is cut to 64 characters so that a long value cannot swell the message.
    return QStringLiteral("callback host \"%1\" is not one the service may call")
        .arg(host.left(64));
}

bool postCallback(const QString& url, const QByteArray& body, int timeoutSeconds, QString* why) {
    // A function-local static, so libcurl's global setup runs once, on the first call, even with
    // many threads calling. If it failed, every later call answers "no HTTP client".
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    const std::unique_ptr<CURL, CurlDeleter> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        *why = QStringLiteral("no HTTP client");
        return false;
    }
    const std::unique_ptr<curl_slist, HeadersDeleter> headers(
        curl_slist_append(nullptr, "Content-Type: application/json"));
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.constData());
    // Limits the transfer to HTTP and HTTPS. Together with no redirects, the request can only
    // reach the URL refusal() checked.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Tells libcurl not to use signals for its timeouts, as multi-threaded programs need.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy these bytes, so body must stay alive until curl_easy_perform returns,
    // which it does within this function.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &discard);
    const CURLcode result = curl_easy_perform(curl.get());
    long status = 0;
    // Stays 0 when no answer came, but it is only looked at after a transport success.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) {
        *why = QString::fromUtf8(curl_easy_strerror(result));
        return false;
    }
    if (status < 200 || status > 299) {
        *why = QStringLiteral("answered %1").arg(status);
        return false;
    }
    return true;
}

}  // namespace dw::server
