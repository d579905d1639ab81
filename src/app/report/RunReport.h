#pragma once

#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "job/FileResult.h"

namespace dw {

// One line under a file of the run report; the report shows every line it is given, in order.
struct ReportLine {
    enum class Kind { FollowOn, Notice, Font, Note };
    Kind kind = Kind::Note;
    QString text;
};

// What became of one file of the last run, as the report shows it.
struct ReportEntry {
    enum class Outcome { Waiting, Converting, Converted, Skipped, Failed, Stopped, NotReached };

    QString path;
    Outcome outcome = Outcome::Waiting;
    QStringList pictures;  // written, in order
    QString cause;         // the first failure, on one line
    QString causeDetail;   // that failure's report: where and at which step
    std::vector<ReportLine> lines;

    // "converted (12 pictures)", "failed: The file is damaged.", "stopped" ...
    QString outcomeText() const;
};

// The report of the last run: each file the run took with its outcome and what happened to it,
// and one summary line. Fed from the run's job, on the window's thread; nothing is kept once
// the next run starts.
class RunReport : public QObject {
    Q_OBJECT

  public:
    // A run starts with these files.
    void begin(const QStringList& files);
    // The job's signals.
    void fileStarted(int index, const QString& path);
    void fileFinished(const dw::FileResult& result);
    // The run is over (stopped: by the user, before every file was finished).
    void end(bool stopped);
    // Another line under file index (from 0).
    void addLine(int index, const ReportLine& line);

    const std::vector<ReportEntry>& entries() const { return entries_; }
    bool running() const { return running_; }
    bool stopped() const { return stopped_; }
    bool wrotePictures() const;
    // "6 converted, 194 pictures; 2 failed", "Stopped after 2 of 8 files: ...", or empty
    // before the first run.
    QString summary() const;

  Q_SIGNALS:
    void begun();
    void entryChanged(int index);
    void ended();

  private:
    std::vector<ReportEntry> entries_;
    bool running_ = false;
    bool stopped_ = false;
    bool begunOnce_ = false;
};

}  // namespace dw
