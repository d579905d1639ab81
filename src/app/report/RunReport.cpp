/*
 * Keeps one entry per file of the current run and moves each through its outcomes as the job's
 * signals arrive: begin() makes every entry Waiting, fileStarted() marks one Converting,
 * fileFinished() fills in its pictures, lines and final outcome, and end() settles whatever was
 * left. Each change emits entryChanged() with the file's index, and summary() counts the entries
 * afresh on every call. Indices outside the entries are ignored throughout.
 */
#include "app/report/RunReport.h"

#include <algorithm>

#include <QRegularExpression>

#include "fonts/FontReport.h"

namespace dw {

namespace {

// The singular only for exactly one: count(1, ...) gives "1 picture", count(0, ...) "0 pictures".
QString count(qsizetype n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// A description on one line: the first of its lines.
QString oneLine(const QString& text) {
    // Empty sections are skipped, so leading blank lines do not count: "\nThe file is
    // damaged.\r\nMore" gives "The file is damaged.".
    const QString line =
        text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0, QString::SectionSkipEmpty);
    return line.trimmed();
}

// Empty when the failure has no location; otherwise procedure() followed by ", step " and the step
// number.
QString whereText(const StepFailure& failure) {
    if (failure.location.isEmpty()) {
        return {};
    }
    return failure.procedure() + QStringLiteral(", step ") + QString::number(failure.step);
}

// A deck whose text was drawn with families other than it asked for: the warning, then each
// such family and what drew it. Nothing for a deck whose fonts were all there.
void addFontLines(std::vector<ReportLine>& lines, const std::optional<FontReport>& fonts) {
    if (!fonts) {
        return;
    }
    if (const QString warning = substitutionNotice(*fonts); !warning.isEmpty()) {
        lines.push_back({ReportLine::Kind::Font, oneLine(warning)});
    }
    for (const FontUse& use : fonts->fonts) {
        if (use.kind == FontKind::Present) {
            continue;
        }
        // A compatible substitute keeps the requested family's measures; any other kind that is
        // not Present may reflow the text.
        const QString how = use.kind == FontKind::Compatible ? QStringLiteral("same measures")
                                                             : QStringLiteral("text may reflow");
        // The requested family, an arrow, the families used joined by commas, then how it fits: "A
        // → B, C (text may reflow)".
        lines.push_back({ReportLine::Kind::Font,
                         oneLine(QStringLiteral("%1 \u2192 %2 (%3)")
                                     .arg(use.requested, use.used.join(QStringLiteral(", ")), how))});
    }
}

}  // namespace

// NotReached breaks out of the switch to the text after it, which also answers any value the cases
// do not list.
QString ReportEntry::outcomeText() const {
    switch (outcome) {
        case Outcome::Waiting:
            return QStringLiteral("waiting");
        case Outcome::Converting:
            return QStringLiteral("converting");
        case Outcome::Converted:
            return QStringLiteral("converted (") + count(pictures.size(), "picture", "pictures") +
                   QLatin1Char(')');
        case Outcome::Skipped:
            return QStringLiteral("skipped");
        case Outcome::Failed:
            return QStringLiteral("failed: ") + cause;
        case Outcome::Stopped:
            return QStringLiteral("stopped");
        case Outcome::NotReached:
            break;
    }
    return QStringLiteral("not converted (the run was stopped)");
}

// The last run's entries are dropped; every file starts Waiting, and begunOnce_ lets summary() say
// something from now on.
void RunReport::begin(const QStringList& files) {
    entries_.clear();
    for (const QString& path : files) {
        ReportEntry entry;
        entry.path = path;
        entries_.push_back(std::move(entry));
    }
    running_ = true;
    stopped_ = false;
    begunOnce_ = true;
    Q_EMIT begun();
}

// An index outside the entries is ignored, so the vector is never read past its end.
void RunReport::fileStarted(int index, const QString& /*path*/) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    entries_[static_cast<std::size_t>(index)].outcome = ReportEntry::Outcome::Converting;
    Q_EMIT entryChanged(index);
}

void RunReport::fileFinished(const FileResult& result) {
    if (result.index < 0 || static_cast<std::size_t>(result.index) >= entries_.size()) {
        return;
    }
    ReportEntry& entry = entries_[static_cast<std::size_t>(result.index)];
    entry.pictures = result.pictures;
    for (const QString& notice : result.notices) {
        entry.lines.push_back({ReportLine::Kind::Notice, oneLine(notice)});
    }
    addFontLines(entry.lines, result.fonts);
    // The first cause is the file's outcome; every other failure hangs under it, in order.
    const std::vector<StepFailure> causes = result.causes();
    bool causeTaken = false;
    for (const StepFailure& failure : result.failures) {
        if (!causeTaken && !causes.empty() && !failure.consequence) {
            entry.cause = oneLine(failure.description);
            entry.causeDetail = whereText(failure);
            causeTaken = true;
            continue;
        }
        // A follow-on line carries " (step n)" only when its failure has a location.
        entry.lines.push_back(
            {ReportLine::Kind::FollowOn,
             oneLine(failure.description) +
                 (failure.location.isEmpty() ? QString()
                                             : QStringLiteral(" (step %1)").arg(failure.step))});
    }
    using Outcome = ReportEntry::Outcome;
    // Stopped wins over the status; then Skipped and Failed; any other status counts as converted.
    if (result.stopped) {
        entry.outcome = Outcome::Stopped;
    } else if (result.status == FileResult::Status::Skipped) {
        entry.outcome = Outcome::Skipped;
    } else if (result.status == FileResult::Status::Failed) {
        entry.outcome = Outcome::Failed;
        // A failed file whose failures were all consequences, or whose causes() was empty, still
        // shows a cause: the first failure's first line.
        if (entry.cause.isEmpty() && !result.failures.empty()) {
            entry.cause = oneLine(result.failures.front().description);
        }
    } else {
        entry.outcome = Outcome::Converted;
    }
    Q_EMIT entryChanged(result.index);
}

// Waiting becomes NotReached and Converting becomes Stopped; only those entries emit
// entryChanged(), and ended() comes last so listeners see the settled entries.
void RunReport::end(bool stopped) {
    running_ = false;
    stopped_ = stopped;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        ReportEntry& entry = entries_[i];
        if (entry.outcome == ReportEntry::Outcome::Waiting) {
            entry.outcome = ReportEntry::Outcome::NotReached;
        } else if (entry.outcome == ReportEntry::Outcome::Converting) {
            entry.outcome = ReportEntry::Outcome::Stopped;
        } else {
            continue;
        }
        Q_EMIT entryChanged(static_cast<int>(i));
    }
    Q_EMIT ended();
}

void RunReport::addLine(int index, const ReportLine& line) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return;
    }
    entries_[static_cast<std::size_t>(index)].lines.push_back(line);
    Q_EMIT entryChanged(index);
}

bool RunReport::wrotePictures() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const ReportEntry& e) { return !e.pictures.isEmpty(); });
}

QString RunReport::summary() const {
    if (!begunOnce_) {
        return {};
    }
    using Outcome = ReportEntry::Outcome;
    // finished counts only converted, failed and skipped entries; pictures are counted from every
    // entry, a stopped one included. With 8 files, 5 converted writing 120 pictures, 1 failed and
    // 1 converting, a running report reads "Converting: 6 of 8 files done; 5 converted, 120
    // pictures; 1 failed".
    qsizetype converted = 0, pictures = 0, failed = 0, skipped = 0, finished = 0;
    for (const ReportEntry& entry : entries_) {
        pictures += entry.pictures.size();
        converted += entry.outcome == Outcome::Converted ? 1 : 0;
        failed += entry.outcome == Outcome::Failed ? 1 : 0;
        skipped += entry.outcome == Outcome::Skipped ? 1 : 0;
    }
    finished = converted + failed + skipped;
    QStringList parts{QString::number(converted) + QStringLiteral(" converted, ") +
                      count(pictures, "picture", "pictures")};
    if (failed > 0) {
        parts << QString::number(failed) + QStringLiteral(" failed");
    }
    if (skipped > 0) {
        parts << QString::number(skipped) + QStringLiteral(" skipped");
    }
    const QString text = parts.join(QStringLiteral("; "));
    if (running_) {
        return QStringLiteral("Converting: %1 of %2 files done; ")
                   .arg(finished)
                   .arg(entries_.size()) +
               text;
    }
    // A stopped run with 2 of 8 converted into 30 pictures reads "Stopped after 2 of 8 files: 2
    // converted, 30 pictures".
    if (stopped_) {
        return QStringLiteral("Stopped after %1 of %2 files: ").arg(finished).arg(entries_.size()) +
               text;
    }
    return text;
}

}  // namespace dw
