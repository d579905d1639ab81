/*
 * Builds the terminal progress line from a ProgressCounts snapshot: it formats the slide count,
 * the file number, the rate and the time left, then tries ever shorter layouts until one, with or
 * without the current name, fits the terminal width.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QStringList>

#include "cli/TerminalText.h"

namespace dw::cli {

namespace {

// 0:07, 12:34, 1:02:03
QString clockText(double seconds) {
    // Negative times count as zero and the seconds are rounded: 3723 gives 1:02:03, and 59.6 gives
    // 1:00.
    const long total = std::lround(std::max(0.0, seconds));
    const long hours = total / 3600;
    const long minutes = total / 60 % 60;
    const long rest = total % 60;
    const QString tail = QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    if (hours == 0) {
        return tail;
    }
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

// The text of parts joined by two spaces, and its width.
QString joined(const QStringList& parts) {
    return parts.join(QStringLiteral("  "));
}

}  // namespace

std::optional<double> remainingSeconds(const ProgressCounts& p) {
    if (p.slidesDone <= 0 || p.filesCounted <= 0 || p.seconds < 1.0) {
        return std::nullopt;
    }
    const double perFile = static_cast<double>(p.slidesKnown) / p.filesCounted;
    // Example: 40 slides known from 2 of 5 presentations make 20 each, so 40 + 3 × 20 = 100 are
    // expected; 20 done in 10 seconds is 2 a second, leaving 80 / 2 = 40 seconds.
    const double expected =
        static_cast<double>(p.slidesKnown) + std::max(0, p.filesTotal - p.filesCounted) * perFile;
    const double rate = static_cast<double>(p.slidesDone) / p.seconds;
    return std::max(0.0, expected - static_cast<double>(p.slidesDone)) / rate;
}

QString progressLine(const ProgressCounts& p, int columns) {
    const int room = columns - 1;
    if (room <= 0) {
        return {};
    }
    const bool allCounted = p.filesCounted >= p.filesTotal;
    const QString count = QStringLiteral("%1/%2%3 slides")
                              .arg(p.slidesDone)
                              .arg(p.slidesKnown)
                              .arg(allCounted ? QString() : QStringLiteral("+"));
    const QString file = QStringLiteral("file %1/%2")
                             .arg(std::min(p.filesDone + 1, std::max(p.filesTotal, 1)))
                             .arg(p.filesTotal);
    const QString rate = p.seconds > 0
                             ? QStringLiteral("%1 slides/s")
                                   .arg(static_cast<double>(p.slidesDone) / p.seconds, 0, 'f', 1)
                             : QString();
    const std::optional<double> remaining = remainingSeconds(p);
    const QString left =
        remaining ? QStringLiteral("%1 left").arg(clockText(*remaining)) : QString();

    // What the line holds, in the order it gives way to a narrow terminal: the rate, the file,
    // the name (when not even a useful part of it fits), the time left.
    const QString name = printable(p.current);
    constexpr int kLeastName = 12;
    const int nameWanted = std::min(columnsOf(name), kLeastName);
    const std::vector<std::pair<QStringList, bool>> choices = {
        {{count, file, rate, left}, true},
        {{count, file, left}, true},
        {{count, left}, true},
        {{count, left}, false},
        {{count}, false},
    };
    // parts is a copy, so dropping the empty rate or time left does not touch choices.
    for (auto [parts, withName] : choices) {
        parts.removeAll(QString());
        QString line = joined(parts);
        // Two columns are kept for the spaces before the name.
        const int rest = room - columnsOf(line) - 2;
        if (withName && !name.isEmpty()) {
            if (rest < nameWanted) {
                continue;
            }
            line += QStringLiteral("  ") + elideMiddle(name, rest);
        } else if (rest < -2) {
            continue;
        }
        return line;
    }
    // Reached only when the count alone is wider than room, so it is cut to fit.
    return count.left(room);  // ASCII alone: a column each
}

}  // namespace dw::cli
