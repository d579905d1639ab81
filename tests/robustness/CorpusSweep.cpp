/*
 * Runs the command-line converter once per corpus deck with the LibreOffice backend and records,
 * per deck, its outcome, timing and any problems found in its side effects and outputs.
 * readCorpusManifest turns a tab-separated manifest into the deck list, sweepCorpus shares that
 * list between two threads that each call sweepOne, and publishSweepTable prints the collected
 * rows as a Markdown table and saves a copy. Each run gets its own work folder whose tmp subfolder
 * is passed as TMPDIR, so processes still running afterwards and files left behind can be traced
 * to that run alone.
 */
#include "CorpusSweep.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "JpegTestSupport.h"
#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {

// An unreadable or missing manifest yields an empty list. Row 0 is a header and is skipped; rows
// with fewer than eight tab-separated fields, such as the empty string after a final newline, are
// dropped. Field 0 is the deck's path relative to the corpus folder, field 6 its kind and field 7
// a notes field.
std::vector<CorpusDeck> readCorpusManifest(const QString& corpusFolder) {
    std::vector<CorpusDeck> decks;
    QFile manifest(corpusFolder + QStringLiteral("/MANIFEST.tsv"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        return decks;
    }
    const QStringList lines = QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'));
    // The count must start the notes field or follow "; ", so "pages=3; slides=12" gives 12 while
    // "subslides=4" gives nothing.
    static const QRegularExpression slides(QStringLiteral("(?:^|; )slides=(\\d+)"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        if (fields.size() < 8) {
            continue;
        }
        CorpusDeck deck{fields[0], fields[6], std::nullopt};
        const QRegularExpressionMatch m = slides.match(fields[7]);
        if (m.hasMatch()) {
            deck.manifestSlides = m.captured(1).toInt();
        }
        decks.push_back(deck);
    }
    return decks;
}

namespace {

bool isOdf(const QString& kind) {
    return kind == QStringLiteral("odp") || kind == QStringLiteral("otp");
}

SweepRow sweepOne(const QString& corpusFolder, const CorpusDeck& deck, const QString& mode,
                  int timeoutSeconds) {
    SweepRow row;
    row.file = deck.relativePath;
    row.mode = mode;
    TempFolder work;
    const QString tmp = work.mkdir(QStringLiteral("tmp"));
    const QString out = work.mkdir(QStringLiteral("out"));
    const QString source = corpusFolder + QLatin1Char('/') + deck.relativePath;
    const ProgramRun run = runCli(
        {QStringLiteral("--quiet"), QStringLiteral("-j"), QStringLiteral("1"), QStringLiteral("-m"),
         mode, QStringLiteral("-o"), out, QStringLiteral("--"), source},
        work.path(),
        {{QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("libreoffice")},
         {QStringLiteral("TMPDIR"), tmp}},
        timeoutSeconds);
    row.seconds = run.seconds;
    row.exitCode = run.exitCode;
    auto problem = [&](const QString& text) { row.problems << text; };

    // The unique TMPDIR value singles out processes started by this run; any found are counted as
    // a problem and then killed so they cannot linger into the next deck's run.
    const QList<qint64> helpers = processesWithEnvironmentEntry(QStringLiteral("TMPDIR"), tmp);
    if (!helpers.isEmpty()) {
        problem(QStringLiteral("%1 process(es) of the run still running").arg(helpers.size()));
        for (qint64 pid : helpers) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    const QStringList leftovers = entriesBelow(tmp);
    if (!leftovers.isEmpty()) {
        problem(QStringLiteral("left in TMPDIR: ") + leftovers.join(QStringLiteral(", ")));
    }

    const QStringList descriptions = cliReportDescriptions(run.err);
    // A crash or timeout decides the outcome before the exit code is looked at.
    if (run.crashed) {
        row.outcome = run.timedOut ? QStringLiteral("TIMED OUT") : QStringLiteral("CRASHED");
        problem(row.outcome);
    } else if (run.exitCode == 0) {
        row.outcome = QStringLiteral("converted");
    } else if (run.exitCode == 1) {
        row.outcome = QStringLiteral("reported");
        row.detail = descriptions.isEmpty() ? QString() : descriptions.first();
    } else {
        row.outcome = QStringLiteral("exit %1").arg(run.exitCode);
        problem(row.outcome + QStringLiteral(": ") + run.err.left(300));
    }
    // Exit status 1 must come with at least one report on standard error, and any other status
    // with none; exit 0 with one report, or exit 1 with none, are both flagged.
    if ((run.exitCode == 1) != !descriptions.isEmpty()) {
        problem(QStringLiteral("exit status %1 with %2 report(s)")
                    .arg(run.exitCode)
                    .arg(descriptions.size()));
    }

    // Outputs: only the mode's own names, each a whole JPEG; when nothing failed, all of them.
    const QString base = QFileInfo(source).completeBaseName();
    const QStringList outputs = entriesBelow(out);
    QList<int> numbers;
    QSize pictureSize;
    for (const QString& name : outputs) {
        const QImage picture = decodeJpeg(out + QLatin1Char('/') + name);
        if (picture.isNull()) {
            problem(QStringLiteral("not a whole JPEG: ") + name);
        }
        if (mode == QStringLiteral("all")) {
            if (name != base + QStringLiteral(".jpg")) {
                problem(QStringLiteral("unexpected output: ") + name);
            }
            pictureSize = picture.size();
            continue;
        }
        const QString prefix = base + QStringLiteral("_Slide");
        bool ok = false;
        // The slide number is the text between the prefix and ".jpg": for base "deck",
        // "deck_Slide12.jpg" gives mid(10, 16 - 10 - 4), which is "12". Text that is not a number
        // leaves ok false, and the name is reported as unexpected.
        const int n = name.startsWith(prefix) && name.endsWith(QStringLiteral(".jpg"))
                          ? name.mid(prefix.size(), name.size() - prefix.size() - 4).toInt(&ok)
                          : 0;
        if (!ok || n < 1) {
            problem(QStringLiteral("unexpected output: ") + name);
        } else {
            numbers << n;
        }
    }
    std::sort(numbers.begin(), numbers.end());
    if (run.exitCode == 0 && !run.crashed) {
        if (mode == QStringLiteral("all")) {
            if (outputs.size() != 1) {
                problem(QStringLiteral("no combined picture although nothing was reported"));
            }
            row.detail =
                QStringLiteral("%1x%2 picture").arg(pictureSize.width()).arg(pictureSize.height());
        } else {
            // After sorting, the numbers must be exactly 1, 2, 3 and so on: 1, 2, 4 fails at index
            // 2 because 4 is not 3.
            for (qsizetype i = 0; i < numbers.size(); ++i) {
                if (numbers[i] != i + 1) {
                    problem(QStringLiteral("slide pictures missing although nothing was reported"));
                    break;
                }
            }
            row.detail = QStringLiteral("%1 slides").arg(numbers.size());
            // The manifest counts slide parts of OOXML and binary files reliably; its count
            // for ODF files is not the slide count.
            if (deck.manifestSlides && !isOdf(deck.kind) &&
                *deck.manifestSlides != numbers.size()) {
                problem(QStringLiteral("%1 slides written, the manifest says %2")
                            .arg(numbers.size())
                            .arg(*deck.manifestSlides));
            }
        }
    } else if (run.exitCode == 1 && !outputs.isEmpty()) {
        row.detail += QStringLiteral(" (%1 picture(s) written)").arg(outputs.size());
    }
    // Only a clean failure is retried, with the jail turned off and a memory limit of 0, in fresh
    // folders; success there means the restrictions, not the deck, caused the report.
    if (run.exitCode == 1 && !run.crashed) {
        // A deck the helper's jail or its memory limit broke would convert without them.
        TempFolder free;
        const ProgramRun unjailed =
            runCli({QStringLiteral("--quiet"), QStringLiteral("-j"), QStringLiteral("1"),
                    QStringLiteral("-m"), mode, QStringLiteral("-o"),
                    free.mkdir(QStringLiteral("out")), QStringLiteral("--"), source},
                   free.path(),
                   {{QStringLiteral("DW_OFFICE_BACKEND"), QStringLiteral("libreoffice")},
                    {QStringLiteral("TMPDIR"), free.mkdir(QStringLiteral("tmp"))},
                    {QStringLiteral("DW_OFFICE_JAIL"), QStringLiteral("off")},
                    {QStringLiteral("DW_OFFICE_MEMORY_MB"), QStringLiteral("0")}},
                   timeoutSeconds);
        if (unjailed.exitCode == 0) {
            problem(QStringLiteral("converts without the helper's jail and memory limit"));
        }
    }
    // The first report text is shown as the detail; extra reports are only counted here.
    if (descriptions.size() > 1) {
        row.detail += QStringLiteral(" [%1 reports]").arg(descriptions.size());
    }
    return row;
}

}  // namespace

std::vector<SweepRow> sweepCorpus(const QString& corpusFolder, const std::vector<CorpusDeck>& decks,
                                  const QString& mode, int timeoutSeconds) {
    // The rows are sized up front so each thread writes its own element by index and no lock is
    // needed; results keep the manifest's order whatever order the runs finish in.
    std::vector<SweepRow> rows(decks.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic post-increment hands each index to exactly one thread, and a thread stops
        // once the index it draws is past the end.
        for (size_t i = next++; i < decks.size(); i = next++) {
            rows[i] = sweepOne(corpusFolder, decks[i], mode, timeoutSeconds);
        }
    };
    // Two decks at a time: each run is one process with one helper.
    std::thread second(worker);
    // The calling thread is the second worker, so two runs are in flight at once.
    worker();
    second.join();
    return rows;
}

void publishSweepTable(const std::vector<SweepRow>& rows, const QString& name) {
    QString table = QStringLiteral(
        "| file | mode | outcome | report text or slide count | time (s) |\n"
        "|---|---|---|---|---|\n");
    double total = 0;
    for (const SweepRow& row : rows) {
        QString detail = row.detail;
        // Pipes in the detail are escaped so they do not split the table's columns.
        detail.replace(QLatin1Char('|'), QStringLiteral("\\|"));
        if (!row.problems.isEmpty()) {
            detail += QStringLiteral(" **PROBLEMS: ") + row.problems.join(QStringLiteral("; ")) +
                      QStringLiteral("**");
        }
        // Times are printed with one decimal place, and the total is summed from the same
        // unrounded values.
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                     .arg(row.file, row.mode, row.outcome, detail)
                     .arg(row.seconds, 0, 'f', 1);
        total += row.seconds;
    }
    table += QStringLiteral("\n%1 decks, %2 s of conversion in all.\n")
                 .arg(rows.size())
                 .arg(total, 0, 'f', 1);
    std::fputs(table.toUtf8().constData(), stdout);
    std::fflush(stdout);
    // The copy goes into the current working directory and overwrites an earlier sweep with the
    // same name; if the file cannot be opened, only the printed table remains.
    QFile file(QStringLiteral("corpus-sweep-%1.md").arg(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(table.toUtf8());
    }
}

}  // namespace dw::test
