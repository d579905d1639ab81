#pragma once

#include <functional>
#include <mutex>

#include <QString>

namespace dw::cli {

// Standard error, shared by every worker: whole lines only, never interleaved.
class ErrorStream {
  public:
    // Text of one or more lines; control characters but line breaks are shown escaped
    // (TerminalText.h).
    void writeBlock(const QString& text);
    // One line that may hold a stranger's file name: every control character is shown
    // escaped, line breaks too.
    void writeLine(const QString& text);
    // Rewrites the progress line (terminals only); empty text clears it.
    void setProgressLine(const QString& text);
    // One line on standard output, which may be the same terminal: the progress line steps
    // aside for it. Shown as writeLine shows it.
    void writeOutputLine(const QString& text);
    // For a program that is ending: clears the progress line, and nothing more is written
    // (a later write waits for good).
    void close();

  private:
    void clearProgressLocked();
    // Writes beside the progress line: the line steps aside, and comes back after.
    void beside(const std::function<void()>& write);
    std::timed_mutex mutex_;
    QString progress_;
};

}  // namespace dw::cli
