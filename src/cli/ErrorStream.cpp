/*
 * Serializes every write to standard error behind one mutex, keeping at most one progress line at
 * the foot of the terminal. Each ordinary write goes through beside, which wipes the progress line
 * with a carriage return and an erase-line sequence, writes, then reprints the same line so it
 * stays last. close takes the lock with a deadline and never releases it, so every later writer
 * blocks.
 */
#include "cli/ErrorStream.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include "cli/TerminalText.h"

namespace dw::cli {

void ErrorStream::clearProgressLocked() {
    if (!progress_.isEmpty()) {
        std::fputs("\r\033[K", stderr);
        progress_.clear();
    }
}

void ErrorStream::beside(const std::function<void()>& write) {
    const std::lock_guard lock(mutex_);
    // Saved before clearing, because clearProgressLocked empties progress_.
    const QString line = progress_;
    clearProgressLocked();
    write();
    if (!line.isEmpty()) {
        std::fputs(line.toLocal8Bit().constData(), stderr);
        progress_ = line;
    }
    std::fflush(stderr);
}

void ErrorStream::writeBlock(const QString& text) {
    // Whatever a caller forgot to escape, no control character reaches the terminal.
    const QString shown = printableLines(text);
    beside([&] {
        std::fputs(shown.toLocal8Bit().constData(), stderr);
        if (!shown.endsWith(QLatin1Char('\n'))) {
            std::fputc('\n', stderr);
        }
    });
}

void ErrorStream::writeLine(const QString& text) {
    writeBlock(printable(text));
}

void ErrorStream::setProgressLine(const QString& text) {
    const std::lock_guard lock(mutex_);
    clearProgressLocked();
    if (!text.isEmpty()) {
        progress_ = printable(text);
        std::fputs(progress_.toLocal8Bit().constData(), stderr);
    }
    std::fflush(stderr);
}

void ErrorStream::writeOutputLine(const QString& text) {
    beside([&] {
        // Flushed first so pending error text reaches a shared terminal before the output line
        // does.
        std::fflush(stderr);
        std::fputs((printable(text) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    });
}

void ErrorStream::close() {
    // A writer stuck on a full pipe must not keep the program from ending.
    if (mutex_.try_lock_for(std::chrono::milliseconds(500))) {
        clearProgressLocked();
        std::fflush(stderr);
    }
}

}  // namespace dw::cli
