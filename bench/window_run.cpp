// The window's run, through the same engine entry the window uses (ConversionRun over a render
// scheduler), on real decks: its time with N helpers and the longest gap between two turns of
// the event loop while it runs (the window must never stall for more than 50 ms). With -p the
// window's look at a deck is on, as for a user who clicked through the list before starting:
// every deck's first slide but the last one's is previewed, and that one is under way when the run
// starts.
//   dw_window_run [-j N] [-m each|all] [-o FOLDER] [-p] DECK...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchDialogs.h"
#include "app/preview/SlidePreviews.h"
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
    bool previewsOn = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString flag = args.takeFirst();
        if (flag == QStringLiteral("-p")) {
            previewsOn = true;
            continue;
        }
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
        std::fprintf(stderr,
                     "usage: dw_window_run [-j N] [-m each|all] [-o FOLDER] [-p] DECK...\n");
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

    // The look at each deck, as the window gives it, one after the other; the time from asking
    // to the picture is what a user waits after selecting a deck.
    std::optional<dw::SlidePreviews> previews;
    if (previewsOn) {
        previews.emplace(*apps, QSize(240, 0));
        QList<double> waits;
        for (const QString& deck : inputs.list.mid(0, inputs.list.size() - 1)) {
            QEventLoop loop;
            QObject::connect(&*previews, &dw::SlidePreviews::ready, &loop, &QEventLoop::quit);
            QObject::connect(&*previews, &dw::SlidePreviews::failed, &loop, &QEventLoop::quit);
            QElapsedTimer wait;
            wait.start();
            previews->request(deck);
            loop.exec();
            waits << static_cast<double>(wait.nsecsElapsed()) / 1e6;
        }
        std::sort(waits.begin(), waits.end());
        std::printf(
            "previews: %lld decks, median %.0f ms, longest %.0f ms from asking to the "
            "picture\n",
            static_cast<long long>(waits.size()), waits[waits.size() / 2], waits.back());
        // The last one is under way when the run starts, which ends it.
        previews->request(inputs.list.back());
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
        if (previews) {
            previews->resume();
        }
        std::printf("%d helper(s), %s%s: %.2f s, longest event-loop gap %.1f ms, %d report(s)\n",
                    helpers, inputs.mode == dw::kModeEachSlide ? "each" : "all",
                    previews ? ", previews on" : "",
                    static_cast<double>(clock.nsecsElapsed()) / 1e9,
                    static_cast<double>(longestGap) / 1e6, dialogs.errors);
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTurn.restart();
        running = true;
        if (previews) {
            previews->pause();  // as the window does when its run starts
        }
        run.startSaving();
    });
    return QCoreApplication::exec();
}
