#pragma once

#include <memory>

#include <QFile>
#include <QString>

namespace dw {
struct FileResult;
}

namespace dw::cli {

// One JSON object a line for every input file, appended as each file finishes and flushed at
// once, so a job that is killed keeps what it finished:
//   {"path":…,"status":"converted"|"skipped"|"failed","slides":…,"outputs":[…],
//    "seconds":…,"reports":[…],"failures":[{"reason":…,"procedure":…,"step":…,
//    "consequence":…},…],"fonts":[{"requested":…,"used":[…],"kind":…},…]|null}
// "reports" holds the causes of a failed file as standard error tells them; "failures" every
// failed step, the consequences of an earlier one marked as such; "fonts" how the families
// its text asked for were drawn (FontReport.h).
class RunReport {
  public:
    // Opens path for appending ("-": standard output); nothing, with the reason, when it
    // cannot be.
    static std::unique_ptr<RunReport> open(const QString& path, QString* why);

    // False when the line could not be written.
    bool write(const FileResult& result);

  private:
    QFile file_;
};

}  // namespace dw::cli
