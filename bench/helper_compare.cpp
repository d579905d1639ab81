// Helpers side by side on the same decks in one run: CPU (the helper's threads and the
// client's) and wall time to start, to open, render (and write as a JPG) and close a deck, for
// each helper program and LibreOffice given. They take turns deck by deck and slide by slide,
// the order turned round every round, so a change in the machine's load falls on all of them
// alike.
//
//   dw_helper_compare [-r ROUNDS] --side NAME=HELPER[:LIBREOFFICE_PROGRAM_FOLDER]...
//                     [--side-env NAME VARIABLE=VALUE]... [DECK...]
//
// For example this build against an older one (bench/run helpers, DW_BEFORE_BUILD), one
// helper on LibreOffice 7.4 and on 25.2, or one with and without tracking which fonts drew a
// deck (--side-env NAME DW_OFFICE_FONT_TRACKING=off). Closing a deck asks first which fonts
// drew it, as the render scheduler does. Default decks: the bench decks of render_paths. Not a
// test: figures are printed for people to read.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "BenchDecks.h"
#include "HelperCost.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "pictures/SavePicture.h"
#include "report/Failure.h"

using namespace dw;
using dw::bench::Cost;
using dw::bench::measure;
using dw::bench::startMeasured;

namespace {

struct Side {
    QString name;
    std::unique_ptr<OfficeAppFactory> factory;
    std::unique_ptr<PresentationApp> app;
    Cost start, open, render, close, deck;
    QList<std::pair<QByteArray, QByteArray>> environment;  // set for its helpers

    HelperPresentationApp& helper() { return dynamic_cast<HelperPresentationApp&>(*app); }
};

// NAME=HELPER[:FOLDER]
std::unique_ptr<Side> makeSide(const QString& spec) {
    const qsizetype equals = spec.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return nullptr;
    auto side = std::make_unique<Side>();
    side->name = spec.left(equals);
    const QStringList parts = spec.mid(equals + 1).split(QLatin1Char(':'));
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.helperProgram = parts.value(0);
    options.recycleAfter = 100000;
    options.maxIdle = 0;  // every round starts its helpers afresh
    const QByteArray saved = qgetenv("DW_LIBREOFFICE_PROGRAM");
    if (parts.size() > 1)
        qputenv("DW_LIBREOFFICE_PROGRAM", parts[1].toLocal8Bit());
    side->factory = std::make_unique<OfficeAppFactory>(options);
    qputenv("DW_LIBREOFFICE_PROGRAM", saved);
    return side;
}

void startHelper(Side& side) {
    if (side.app)
        side.app->quit();
    for (const auto& [name, value] : side.environment)
        qputenv(name.constData(), value);
    side.app = startMeasured(*side.factory, side.start);
    for (const auto& [name, value] : side.environment)
        qunsetenv(name.constData());
}

void print(const char* what, const std::vector<std::unique_ptr<Side>>& sides, Cost Side::*member) {
    std::printf("%-16s", what);
    const Cost& first = (*sides.front()).*member;
    for (const auto& side : sides) {
        const Cost& c = (*side).*member;
        const double n = static_cast<double>(std::max(c.count, 1L)) * 1e6;
        std::printf("  %8.1f %8.1f", c.cpuNs / n, c.wallNs / n);
        if (side != sides.front())
            std::printf(" %+6.1f%%", (c.cpuNs / std::max(first.cpuNs, 1.0) - 1) * 100);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int rounds = 3;
    std::vector<std::unique_ptr<Side>> sides;
    QStringList decks;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("-r") && i + 1 < arguments.size()) {
            rounds = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QStringLiteral("--side") && i + 1 < arguments.size()) {
            auto side = makeSide(arguments[++i]);
            if (!side) {
                std::fprintf(stderr, "bad side: %s\n", qPrintable(arguments[i]));
                return 2;
            }
            sides.push_back(std::move(side));
        } else if (arguments[i] == QStringLiteral("--side-env") && i + 2 < arguments.size()) {
            const QString name = arguments[++i];
            const QString setting = arguments[++i];
            const auto side = std::find_if(sides.begin(), sides.end(),
                                           [&](const auto& s) { return s->name == name; });
            if (side == sides.end() || !setting.contains(QLatin1Char('='))) {
                std::fprintf(stderr, "bad --side-env: %s %s\n", qPrintable(name),
                             qPrintable(setting));
                return 2;
            }
            (*side)->environment.append({setting.section(QLatin1Char('='), 0, 0).toLocal8Bit(),
                                         setting.section(QLatin1Char('='), 1).toLocal8Bit()});
        } else {
            decks << arguments[i];
        }
    }
    if (sides.empty()) {
        std::fprintf(stderr,
                     "usage: dw_helper_compare [-r ROUNDS] --side NAME=HELPER[:LO_PROGRAM]... "
                     "[DECK...]\n");
        return 2;
    }
    if (decks.isEmpty())
        decks = bench::benchDecks(bench::benchCorpus());
    QTemporaryDir output;
    const QString jpeg = output.filePath(QStringLiteral("slide.jpg"));

    for (int round = 0; round < rounds; ++round) {
        // Each round in another order.
        std::vector<Side*> order;
        for (std::size_t i = 0; i < sides.size(); ++i)
            order.push_back(sides[(i + static_cast<std::size_t>(round)) % sides.size()].get());
        try {
            for (Side* side : order)
                startHelper(*side);
        } catch (const Failure& failure) {
            std::fprintf(stderr, "a helper did not start: %s\n", qPrintable(failure.description()));
            return 1;
        }
        for (const QString& deck : decks) {
            if (!QFileInfo::exists(deck))
                continue;
            try {
                for (Side* side : order)
                    measure(side->helper(), side->open, [&] { side->app->open(deck); });
                const qint32 count = order.front()->app->slideCount();
                for (qint16 n = 1; n <= count; ++n) {
                    for (Side* side : order) {
                        measure(side->helper(), side->render, [&] {
                            savePicture(side->app->exportSlide(n), jpeg, PictureFormat::Jpeg, 85);
                        });
                    }
                }
                for (Side* side : order) {
                    measure(side->helper(), side->close, [&] {
                        side->app->drawnFonts();
                        side->app->close();
                    });
                }
                if (round == 0)
                    std::printf("%-40s %3d slides\n", qPrintable(QFileInfo(deck).fileName()),
                                count);
            } catch (const Failure& failure) {
                std::printf("%-40s failed: %s\n", qPrintable(QFileInfo(deck).fileName()),
                            qPrintable(failure.description()));
                for (Side* side : order) {
                    if (side->app->hasPresentation())
                        side->app->close();
                }
            }
        }
    }
    for (auto& side : sides)
        side->app->quit();

    std::printf("\n%d rounds; ms each, CPU and wall, CPU against %s:\n%-16s", rounds,
                qPrintable(sides.front()->name), "");
    for (const auto& side : sides)
        std::printf("  %-26s", qPrintable(side->name));
    std::printf("\n");
    print("helper start-up", sides, &Side::start);
    print("open a deck", sides, &Side::open);
    print("render a slide", sides, &Side::render);
    print("close a deck", sides, &Side::close);
    // Whole decks: what LibreOfficeKit leaves to do on its own after a request counts there.
    for (auto& side : sides) {
        side->deck.count = side->open.count;
        for (const Cost* part : {&side->open, &side->render, &side->close}) {
            side->deck.cpuNs += part->cpuNs;
            side->deck.wallNs += part->wallNs;
        }
    }
    print("a whole deck", sides, &Side::deck);
    std::fflush(stdout);
    return 0;
}
