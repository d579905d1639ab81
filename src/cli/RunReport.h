#pragma once

#include <memory>
#include <optional>

#include <QFile>
#include <QString>
#include <QStringList>

namespace dw::cli {

// What became of one input file, as the machine-readable report records it.
struct FileRecord {
    enum class Status { Converted, Skipped, Failed };

    QString path;
    Status status = Status::Converted;
    int slides = 0;       // slide pictures written (slides stitched, in the one-picture mode)
    QStringList outputs;  // the files written
    double seconds = 0;
    QStringList reports;  // the failure reports, in order
};

// One JSON object a line for every input file, appended as each file finishes and flushed at
// once, so a job that is killed keeps what it finished:
//   {"path":…,"status":"converted"|"skipped"|"failed","slides":…,"outputs":[…],
//    "seconds":…,"reports":[…]}
class RunReport {
  public:
    // Opens path for appending ("-": standard output); nothing, with the reason, when it
    // cannot be.
    static std::unique_ptr<RunReport> open(const QString& path, QString* why);

    // False when the line could not be written.
    bool write(const FileRecord& record);

  private:
    QFile file_;
};

}  // namespace dw::cli
