// The window's run, through the same engine entry the window uses (ConversionRun over a render
// scheduler), on real decks: its time with N helpers and the longest gap between two turns of
// the event loop while it runs (the window must never stall for more than 50 ms).
//   dw_window_run [-j N] [-m each|all] [-o FOLDER] DECK...
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchDialogs.h"
#include "app/run/ConversionRun.h"
#include "helpers/MachineShare.h"
#include "helpers/OfficeAppFactory.h"
#include "job/SaveModes.h"
#include "render/RenderScheduler.h"
#include "support/RunWindow.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int helpers = dw::defaultHelperCount();
    dw::test::RunWindow inputs;
    QTemporaryDir out;
    inputs.folder = out.path() + QLatin1Char('/');
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString flag = args.takeFirst();
        const QString value = args.isEmpty() ? QString() : args.takeFirst();
        if (flag == QStringLiteral("-j")) {
            helpers = value.toInt();
        } else if (flag == QStringLiteral("-m")) {
            inputs.mode =
                value == QStringLiteral("all") ? dw::kModeAllSlidesOneImage : dw::kModeEachSlide;
        } else if (flag == QStringLiteral("-o")) {
            inputs.folder = value + QLatin1Char('/');
        }
    }
    inputs.list = args;
    if (inputs.list.isEmpty()) {
        std::fprintf(stderr, "usage: dw_window_run [-j N] [-m each|all] [-o FOLDER] DECK...\n");
        return 2;
    }

    dw::OfficeOptions office;
    office.maxIdle = helpers;
    const auto apps = dw::makePresentationAppFactory(office);
    dw::bench::BenchDialogs dialogs;
    dw::RenderScheduler scheduler(*apps, dw::RenderSchedulerOptions::withHelpers(helpers));
    dw::ConversionRun run(dialogs, *apps, scheduler, inputs, inputs);
    // Warm: every helper started before the clock runs, as in a window that has run before.
    {
        std::vector<std::unique_ptr<dw::PresentationApp>> warm;
        for (int i = 0; i < helpers; ++i) {
            warm.push_back(apps->create(dw::kPresentationClassName));
        }
        for (auto& a : warm) {
            a->quit();
        }
    }

    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    bool running = false;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (running) {
            longestGap = std::max(longestGap, sinceTurn.nsecsElapsed());
        }
        sinceTurn.restart();
    });
    ticker.start();
    QElapsedTimer clock;
    QObject::connect(&run, &dw::ConversionRun::ended, [&] {
        running = false;
        std::printf("%d helper(s), %s: %.2f s, longest event-loop gap %.1f ms, %d report(s)\n",
                    helpers, inputs.mode == dw::kModeEachSlide ? "each" : "all",
                    static_cast<double>(clock.nsecsElapsed()) / 1e9,
                    static_cast<double>(longestGap) / 1e6, dialogs.errors);
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTurn.restart();
        running = true;
        run.startSaving();
    });
    return QCoreApplication::exec();
}
