/*
 * Writes one line per request and holds back repeated refusals. write and connectionRefused ask
 * countedInWindow whether the (client, status, code) key already has an open window: only the
 * first of a window is written, the rest are counted under mutex_. flush, on a tick, closes the
 * windows older than window_ and writes one count line for each that counted any. Lines are JSON
 * or text by format_.
 */
#include "server/log/RequestLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace dw::server {

namespace {

QString now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

bool RequestLog::isRefusal(int status) {
    return status == 401 || status == 408 || status == 413 || status == 429 || status == 503;
}

void RequestLog::write(const LoggedRequest& request) {
    // Statuses that are no refusal skip the window map, so each success and ordinary error is
    // written.
    if (isRefusal(request.status) &&
        countedInWindow({request.client, request.status, request.code})) {
        return;
    }
    writeLine(requestLine(request));
}

void RequestLog::connectionRefused(const QString& client) {
    // Status 0 stands for a refusal with no HTTP answer; countLine then leaves the "status" field
    // out of its JSON.
    const Key key{client, 0, QStringLiteral("too_many_connections")};
    if (countedInWindow(key)) {
        return;
    }
    writeLine(countLine(key, 1));
}

bool RequestLog::countedInWindow(const Key& key) {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(key);
    if (found == windows_.end()) {
        // A window starts at the first refusal of its key, not on a fixed clock boundary.
        windows_[key] = {std::chrono::steady_clock::now(), 0};
        return false;  // the first of its window is written
    }
    ++found->second.counted;
    return true;
}

void RequestLog::flush(std::chrono::steady_clock::time_point now) {
    std::vector<std::pair<Key, qint64>> ended;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = windows_.begin(); it != windows_.end();) {
            if (now - it->second.started < window_) {
                ++it;
                continue;
            }
            // A window whose first refusal was its only one ends silently, since its line was
            // already written; the key's next refusal opens a new window and is written again.
            // Example: with a 10 s window, 8 refusals of one key within it give the first line at
            // once and, at the first flush past 10 s, a line with count 7.
            if (it->second.counted > 0) {
                ended.emplace_back(it->first, it->second.counted);
            }
            it = windows_.erase(it);
        }
    }
    // The count lines are written after the lock is released, so slow output does not hold up
    // countedInWindow on other threads.
    for (const auto& [key, count] : ended) {
        writeLine(countLine(key, count));
    }
}

QString RequestLog::requestLine(const LoggedRequest& r) const {
    if (format_ == Format::Text) {
        return QStringLiteral("%1 %2 %3 %4%5 in %6 out %7 slides %8 %9 s")
            .arg(r.id, r.method, r.path)
            .arg(r.status)
            .arg(r.code.isEmpty() ? QString() : QLatin1Char(' ') + r.code)
            .arg(r.bytesIn)
            .arg(r.bytesOut)
            .arg(r.slides)
            .arg(r.seconds, 0, 'f', 3);
    }
    QJsonObject line{{QStringLiteral("time"), now()},
                     {QStringLiteral("id"), r.id},
                     {QStringLiteral("method"), r.method},
                     {QStringLiteral("path"), r.path},
                     {QStringLiteral("status"), r.status},
                     {QStringLiteral("bytesIn"), r.bytesIn},
                     {QStringLiteral("bytesOut"), r.bytesOut},
                     {QStringLiteral("slides"), r.slides},
                     {QStringLiteral("seconds"), qRound(r.seconds * 1000) / 1000.0}};
    if (!r.code.isEmpty()) {
        line[QStringLiteral("code")] = r.code;
    }
    return compact(line);
}

QString RequestLog::countLine(const Key& key, qint64 count) const {
    const auto& [client, status, code] = key;
    const qint64 seconds = window_.count();
    if (format_ == Format::Text) {
        return QStringLiteral("%1 refused %2 time(s) within %3 s: %4 %5")
            .arg(client)
            .arg(count)
            .arg(seconds)
            .arg(status)
            .arg(code);
    }
    QJsonObject line{
        {QStringLiteral("time"), now()},    {QStringLiteral("event"), QStringLiteral("refused")},
        {QStringLiteral("client"), client}, {QStringLiteral("code"), code},
        {QStringLiteral("count"), count},   {QStringLiteral("windowSeconds"), seconds}};
    if (status != 0) {
        line[QStringLiteral("status")] = status;
    }
    return compact(line);
}

void RequestLog::writeLine(const QString& line) {
    // Each line is flushed at once, so it reaches standard error as soon as it is written rather
    // than when the buffer fills.
    std::fprintf(out_, "%s\n", line.toUtf8().constData());
    std::fflush(out_);
}

}  // namespace dw::server
