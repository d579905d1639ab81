#pragma once

#include <mutex>

#include <QStringList>

#include "settings/Dialogs.h"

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
    std::timed_mutex mutex_;
    QString progress_;
};

// The dialogs of the command line: failure reports go to standard error under the file they
// belong to and are counted; there is nobody to ask, so questions get their default answers.
class TerminalDialogs : public Dialogs {
  public:
    explicit TerminalDialogs(ErrorStream& err) : err_(err) {}

    void setCurrentFile(const QString& path) { currentFile_ = path; }
    int failures() const { return static_cast<int>(reports_.size()); }
    // The failure reports since the last reset, as printed.
    const QStringList& reports() const { return reports_; }
    void resetFailures() { reports_.clear(); }

    void message(const QString& text) override;
    bool askYesNo(const QString& text) override;
    void applicationError(const QString& reportText) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFiles(const QString& title, const QString& filter) override;
    QString pickFolder(const QString& prompt, const QString& startFolder) override;
    void showDirectionDialog() override;
    void openFolder(const QString& folder) override;

  private:
    ErrorStream& err_;
    QString currentFile_;
    QStringList reports_;
};

}  // namespace dw::cli
