// What the helper's jail costs: the same decks opened and rendered by a jailed helper (its
// file and system-call rules, its memory watched, each deck handed over and copied) and by one
// without (DW_OFFICE_JAIL=off, DW_OFFICE_MOUNTS=off, no memory limit), in one run. They take turns
// deck by deck and slide by slide, the order swapped every round, so a change in the machine's load
// falls on both alike. CPU (the helper's threads and the client's) and wall time, for opening (the
// copy included) and for rendering, and the time a helper takes to start.
//
//   dw_jail_cost [-r ROUNDS] [DECK...]   (default: 3 rounds of the bench decks of render_paths)
//
// Not a test: figures are printed for people to read. bench/run jail runs it.
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "BenchDecks.h"
#include "HelperCost.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "report/Failure.h"

using namespace dw;
using dw::bench::Cost;
using dw::bench::measure;
using dw::bench::startMeasured;

namespace {

struct Side {
    const char* name;
    bool jailed;
    std::unique_ptr<OfficeAppFactory> factory;
    std::unique_ptr<PresentationApp> app;
    Cost start, open, render;

    HelperPresentationApp& helper() { return dynamic_cast<HelperPresentationApp&>(*app); }
};

std::unique_ptr<OfficeAppFactory> makeFactory(bool jailed) {
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.recycleAfter = 100000;
    options.maxIdle = 0;  // every round starts its helpers afresh
    if (!jailed)
        options.helperMemoryMB = 0;
    return std::make_unique<OfficeAppFactory>(options);
}

// A helper started for the side (it inherits the switch), its start-up measured.
void startHelper(Side& side) {
    if (!side.jailed) {
        qputenv("DW_OFFICE_JAIL", "off");
        qputenv("DW_OFFICE_MOUNTS", "off");
    }
    side.app = startMeasured(*side.factory, side.start);
    qunsetenv("DW_OFFICE_JAIL");
    qunsetenv("DW_OFFICE_MOUNTS");
}

void print(const char* what, const Cost& a, const Cost& b) {
    const double n = static_cast<double>(std::max(a.count, 1L)) * 1e6;
    const double m = static_cast<double>(std::max(b.count, 1L)) * 1e6;
    std::printf("%-22s %6ld  %10.2f %10.2f %+7.1f%%  %10.2f %10.2f %+7.1f%%\n", what, a.count,
                a.cpuNs / n, b.cpuNs / m, (a.cpuNs / b.cpuNs - 1) * 100, a.wallNs / n, b.wallNs / m,
                (a.wallNs / b.wallNs - 1) * 100);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int rounds = 3;
    if (arguments.size() >= 2 && arguments[0] == QStringLiteral("-r")) {
        rounds = std::max(1, arguments[1].toInt());
        arguments = arguments.mid(2);
    }
    QStringList decks = arguments;
    if (decks.isEmpty()) {
        const QString corpus = bench::benchCorpus();
        decks = bench::benchDecks(corpus)
                << QDir(corpus).filePath(QStringLiteral("odp/odftk-2023-bukarest.odp"));
    }

    Side sides[] = {{"jailed", true, makeFactory(true), {}, {}, {}, {}},
                    {"without the jail", false, makeFactory(false), {}, {}, {}, {}}};
    for (int round = 0; round < rounds; ++round) {
        // Each round the other side goes first.
        Side& first = sides[round % 2];
        Side& second = sides[1 - round % 2];
        for (Side* side : {&first, &second}) {
            if (side->app)
                side->app->quit();
            startHelper(*side);
        }
        for (const QString& deck : decks) {
            if (!QFileInfo::exists(deck))
                continue;
            try {
                for (Side* side : {&first, &second})
                    measure(side->helper(), side->open, [&] { side->app->open(deck); });
                const qint32 count = first.app->slideCount();
                for (qint16 n = 1; n <= count; ++n) {
                    for (Side* side : {&first, &second})
                        measure(side->helper(), side->render, [&] { side->app->exportSlide(n); });
                }
                for (Side* side : {&first, &second})
                    side->app->close();
                if (round == 0)
                    std::printf("%-40s %3d slides\n", qPrintable(QFileInfo(deck).fileName()),
                                count);
            } catch (const Failure& failure) {
                std::printf("%-40s failed: %s\n", qPrintable(QFileInfo(deck).fileName()),
                            qPrintable(failure.description()));
            }
        }
    }
    for (Side& side : sides)
        side.app->quit();

    std::printf("\n%d rounds; ms each: %s | %s\n", rounds, sides[0].name, sides[1].name);
    std::printf("%-22s %6s  %10s %10s %8s  %10s %10s %8s\n", "", "count", "CPU", "CPU", "", "wall",
                "wall", "");
    print("helper start-up", sides[0].start, sides[1].start);
    print("open (copy included)", sides[0].open, sides[1].open);
    print("render a slide", sides[0].render, sides[1].render);
    Cost jailed = sides[0].open, free = sides[1].open;
    for (auto [total, part] : {std::pair{&jailed, &sides[0].render}, {&free, &sides[1].render}}) {
        total->cpuNs += part->cpuNs;
        total->wallNs += part->wallNs;
        total->count += part->count;
    }
    print("open and render", jailed, free);
    std::fflush(stdout);
    return 0;
}
