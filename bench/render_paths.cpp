// The helper's render paths side by side on the same decks in one run: CPU a slide in the
// helper (all its threads) and in the client (reading the reply, decoding a PNG), and the wall
// time, for the fast path, the fast path without the helper's malloc tuning, and the fallback
// (LibreOfficeKit's PNG file export). The helpers take turns slide by slide, so a change in
// the machine's load falls on all of them alike.
//
//   dw_render_paths [DECK...]   (default: a fixed selection of the shared corpus)
//
// Not a test: figures are printed for people to read. bench/run paths runs it.
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "BenchDecks.h"
#include "ProcessCpu.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "report/Failure.h"

using namespace dw;
using dw::bench::processCpuNs;
using dw::bench::threadCpuNs;

namespace {

struct Path {
    const char* name;
    const char* variable;  // set while the helper starts
    const char* value;
    std::unique_ptr<PresentationApp> app;
    double helperNs = 0, clientNs = 0, wallNs = 0;
    long slides = 0;

    HelperPresentationApp& helper() { return dynamic_cast<HelperPresentationApp&>(*app); }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList decks = application.arguments().mid(1);
    if (decks.isEmpty()) {
        decks = bench::benchDecks(bench::benchCorpus());
    }

    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.recycleAfter = 100000;
    options.maxIdle = 3;
    OfficeAppFactory factory(options);
    Path paths[] = {{"fast", nullptr, nullptr, {}},
                    {"fast, glibc malloc defaults", "DW_OFFICE_MALLOC_TUNING", "0", {}},
                    {"fallback (PNG file export)", "DW_OFFICE_RENDER_PATH", "fallback", {}}};
    for (Path& path : paths) {
        if (path.variable)
            qputenv(path.variable, path.value);
        path.app = factory.create(kPresentationClassName);
        if (path.variable)
            qunsetenv(path.variable);
    }

    for (const QString& deck : decks) {
        if (!QFileInfo::exists(deck))
            continue;
        try {
            for (Path& path : paths)
                path.app->open(deck);
            const qint32 count = paths[0].app->slideCount();
            for (qint16 n = 1; n <= count; ++n) {
                for (Path& path : paths) {
                    const pid_t pid = path.helper().helperPid();
                    const double helperBefore = processCpuNs(pid);
                    const double clientBefore = threadCpuNs();
                    QElapsedTimer wall;
                    wall.start();
                    path.app->exportSlide(n);
                    path.wallNs += static_cast<double>(wall.nsecsElapsed());
                    path.clientNs += threadCpuNs() - clientBefore;
                    path.helperNs += processCpuNs(pid) - helperBefore;
                    ++path.slides;
                }
            }
            for (Path& path : paths)
                path.app->close();
            std::printf("%-40s %3d slides\n", qPrintable(QFileInfo(deck).fileName()), count);
        } catch (const Failure& failure) {
            std::printf("%-40s failed: %s\n", qPrintable(QFileInfo(deck).fileName()),
                        qPrintable(failure.description()));
        }
    }

    std::printf("\n%-30s %8s %14s %14s %12s %10s\n", "path", "slides", "helper CPU ms",
                "client CPU ms", "total CPU ms", "wall ms");
    for (Path& path : paths) {
        const double n = static_cast<double>(std::max(path.slides, 1L)) * 1e6;
        std::printf("%-30s %8ld %14.1f %14.1f %12.1f %10.1f   (a slide)\n", path.name, path.slides,
                    path.helperNs / n, path.clientNs / n, (path.helperNs + path.clientNs) / n,
                    path.wallNs / n);
    }
    const auto total = [](const Path& p) { return p.helperNs + p.clientNs; };
    std::printf("\nfallback / fast, CPU a slide: %.2fx   malloc defaults / tuned: %.2fx\n",
                total(paths[2]) / total(paths[0]), total(paths[1]) / total(paths[0]));
    std::fflush(stdout);
    return 0;
}
