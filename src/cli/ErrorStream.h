#pragma once

#include <functional>
#include <mutex>

#include <QString>

namespace dw::cli {

// Standard error, shared by every worker: whole lines only, never interleaved.
class ErrorStream {
  public:
    void writeBlock(const QString& text);
    // Rewrites the progress line (terminals only); empty text clears it.
    void setProgressLine(const QString& text);
    // One line on standard output, which may be the same terminal: the progress line steps
    // aside for it.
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
