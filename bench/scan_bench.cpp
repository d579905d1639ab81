// Times the folder scan ("Add All PowerPoint Files In Folder") on a folder tree, and the
// longest time the event loop waited for a turn while it ran.
//   scan_bench generate DIR [folders] [files] [matching]   make a tree to scan
//   scan_bench scan DIR [runs]                              scan it, print the figures
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "dialogs/Dialogs.h"
#include "filelist/BackgroundScans.h"
#include "filelist/BusyState.h"
#include "filelist/FolderScan.h"
#include "filelist/MemoryFileList.h"
#include "settings/SettingsStore.h"

namespace {

// Answers the extension box with "ppt*" and the folder chooser with the tree.
class BenchDialogs : public dw::Dialogs {
  public:
    // Keeps the tree root that pickFolder hands back.
    explicit BenchDialogs(QString folder) : folder_(std::move(folder)) {}
    void message(const QString&) override {}
    // Every yes/no question is answered no.
    bool askYesNo(const QString&) override { return false; }
    void applicationError(const QString& text) override {
        std::fprintf(stderr, "report: %s\n", qPrintable(text));
    }
    // The extension box gets "ppt*" whatever its prompt or default.
    QString inputBox(const QString&, const QString&, const QString&) override {
        return QStringLiteral("ppt*");
    }
    QString openFiles(const QString&, const QString&) override { return {}; }
    QString pickFolder(const QString&, const QString&) override { return folder_; }
    std::optional<qint16> chooseDirection() override { return std::nullopt; }
    void openFolder(const QString&) override {}

  private:
    QString folder_;
};

// Builds 20 group folders, each holding an equal number of subfolders. It spreads empty files over
// all folders in turn, and every every-th file gets a ppt or pptx extension.
int generate(const QString& root, int folders, int files, int matching) {
    // Folders: top-level ones, each holding an equal share of the rest.
    const int top = 20;
    // Remainders are dropped. With the default 5000, (5000 - 20) / 20 = 249 subfolders per group,
    // giving 20 + 20 × 249 = 5000 folders; 5010 would also give 249 and so 5000.
    const int perTop = (folders - top) / top;
    QStringList all;
    for (int t = 0; t < top; ++t) {
        const QString t_path = root + QStringLiteral("/group%1").arg(t);
        all << t_path;
        for (int s = 0; s < perTop; ++s) {
            all << t_path + QStringLiteral("/folder%1").arg(s);
        }
    }
    for (const QString& f : all) {
        QDir().mkpath(f);
    }
    // With the defaults, 50000 / 2000 = 25, so files 0, 25, 50 and so on get the matching
    // extensions.
    const int every = files / matching;
    static const char* const kOther[] = {"txt", "jpg", "docx", "pdf", "odt"};
    for (int i = 0; i < files; ++i) {
        // File i goes into folder i % all.size(), so files are dealt out round-robin.
        const QString& folder = all.at(i % all.size());
        // Matching files alternate by parity: 0 gets pptx, 25 gets ppt, 50 gets pptx. If every is
        // even, all matching indices are even and all become pptx. The other files cycle through
        // the five extensions.
        const QString ext = i % every == 0
                                ? (i % 2 == 0 ? QStringLiteral("pptx") : QStringLiteral("ppt"))
                                : QString::fromLatin1(kOther[i % 5]);
        // Opening for writing creates the file empty. The QFile closes it when it goes out of
        // scope.
        QFile file(folder + QStringLiteral("/file%1.").arg(i) + ext);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    // The matching count is files / every rounded up: (50000 + 24) / 25 = 2000.
    std::printf("%lld folders, %d files, %d matching under %s\n",
                static_cast<long long>(all.size()), files, (files + every - 1) / every,
                qPrintable(root));
    return 0;
}

int scan(const QString& root, int runs) {
    // The settings file sits in a temporary folder removed on return. The same store serves every
    // run.
    QTemporaryDir settingsDir;
    dw::SettingsStore settings(settingsDir.filePath(QStringLiteral("bench.ini")));
    std::vector<double> times;
    std::vector<double> gaps;
    qsizetype found = 0;
    for (int run = 0; run < runs; ++run) {
        // Dialogs, list and busy flag are new for each run, so found counts a single scan.
        BenchDialogs dialogs(root);
        dw::MemoryFileList list;
        dw::FlagBusyState busy;

        // A zero-interval timer fires on every turn of the event loop: the longest time
        // between two firings is the longest the window would have been frozen.
        QElapsedTimer clock;
        // lastTurn starts at 0, the clock's start, so the first gap is measured from when the
        // clock started.
        qint64 lastTurn = 0;
        qint64 longest = 0;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTurn);
            lastTurn = now;
        });
        turn.start();
        clock.start();
        dw::BackgroundScans scans(list, dialogs);
        // The loop below spins the event loop until the scans report idle. That spinning is also
        // what lets the zero-interval timer fire and measure gaps.
        dw::addFolder(dialogs, settings, busy, scans);
        while (!scans.idle()) {
            // WaitForMoreEvents would block when the loop is idle, but the running zero-interval
            // timer keeps events arriving.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const qint64 total = clock.nsecsElapsed();
        // The stretch since the last turn counts as a gap too, so a stall right at the end is not
        // missed.
        longest = std::max(longest, total - lastTurn);
        turn.stop();

        // Nanoseconds are converted to milliseconds.
        times.push_back(static_cast<double>(total) / 1e6);
        gaps.push_back(static_cast<double>(longest) / 1e6);
        // Only the last run's count is printed.
        found = list.listCount();
    }
    // The median is taken at index size/2 of the sorted list, which for an even count is the upper
    // middle: with 4 runs, index 2 of 0 to 3.
    std::sort(times.begin(), times.end());
    std::sort(gaps.begin(), gaps.end());
    std::printf(
        "scan: %lld files found; median %.1f ms (min %.1f, max %.1f) over %d runs; "
        "longest event-loop gap median %.2f ms (max %.2f)\n",
        static_cast<long long>(found), times[times.size() / 2], times.front(), times.back(), runs,
        gaps[gaps.size() / 2], gaps.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QStringLiteral("generate")) {
        // Defaults are 5000 folders, 50000 files and 2000 matching. Text that is not a number
        // turns into 0.
        return generate(args.at(2), args.value(3, QStringLiteral("5000")).toInt(),
                        args.value(4, QStringLiteral("50000")).toInt(),
                        args.value(5, QStringLiteral("2000")).toInt());
    }
    if (args.size() >= 3 && args.at(1) == QStringLiteral("scan")) {
        // At least one run is made, so the sorted lists are never empty when indexed.
        return scan(args.at(2), std::max(1, args.value(3, QStringLiteral("5")).toInt()));
    }
    std::fprintf(stderr,
                 "usage: scan_bench generate DIR [folders files matching] | scan DIR [runs]\n");
    return 2;
}
