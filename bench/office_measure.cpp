// Measures the presentation helper: start-up, warm open, render per slide, memory after 50
// documents, fidelity against LibreOffice's own PNG export, and a sweep over a corpus.
//
//   dw_office_measure [--corpus DIR] [--fixtures DIR] [--skip-sweep] [--skip-fidelity]
//
// Needs dapplewick-office beside it and soffice on the PATH (fidelity only). Not a test:
// figures are printed for people to read.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchDecks.h"
#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"
#include "report/Failure.h"

using namespace dw;

namespace {

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Every measurement uses the LibreOffice backend; only the sweep passes a recycleAfter other than
// 1000, namely 25.
OfficeOptions libreOffice(int recycleAfter = 1000) {
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.recycleAfter = recycleAfter;
    return options;
}

// Reads the resident set size from the Linux /proc status file: a line such as "VmRSS:   123456
// kB" yields 123456. Gives -1 when the file cannot be opened, as for a process that has exited, or
// when it has no VmRSS line.
long rssKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Compares two pictures of the same size (the caller checks this) by peak signal-to-noise ratio
// over the red, green and blue samples; identical pictures give infinity.
double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    QImage y(b.size(), QImage::Format_RGB32);
    y.fill(Qt::white);
    {
        // The reference PNG may carry alpha; put it on white like the helper's pictures.
        QImage src = b.convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < src.height(); ++row)
            for (int col = 0; col < src.width(); ++col) {
                const QRgb p = src.pixel(col, row);
                const int al = qAlpha(p);
                // Composites over white. With alpha 128 a black channel becomes (0 × 128 + 255 ×
                // 127) / 255 = 127, and alpha 255 keeps the channel as it is.
                auto mix = [al](int c) { return (c * al + 255 * (255 - al)) / 255; };
                y.setPixel(col, row, qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p))));
            }
    }
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            const double dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q),
                         db = qBlue(p) - qBlue(q);
            sum += dr * dr + dg * dg + db * db;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Times three cold start-ups, each from a new factory, then warm opens, then per-slide rendering
// of up to three decks. A failure here is not caught locally and ends the whole run in main.
void timings(const QString& fixtures, const QString& corpus) {
    std::printf("== timings\n");
    for (int i = 0; i < 3; ++i) {
        OfficeAppFactory factory(libreOffice());
        QElapsedTimer t;
        t.start();
        auto app = factory.create(kPresentationClassName);
        std::printf("helper start-up (spawn to READY): %.0f ms\n", ms(t));
        app->quit();
    }
    OfficeAppFactory factory(libreOffice());
    const QString small = QDir(fixtures).filePath(QStringLiteral("deck-4x3.pptx"));
    {
        auto app = factory.create(kPresentationClassName);
        app->open(small);  // first open of the helper: loads the import filters
        app->quit();
    }
    // Only open is inside the timer: creating the app and quitting it are left out of each of the
    // ten readings.
    double total = 0;
    const int opens = 10;
    for (int i = 0; i < opens; ++i) {
        auto app = factory.create(kPresentationClassName);
        QElapsedTimer t;
        t.start();
        app->open(small);
        total += ms(t);
        app->quit();
    }
    std::printf("warm open of deck-4x3.pptx (2 slides): %.1f ms average over %d\n", total / opens,
                opens);

    // Decks missing from the fixtures or corpus are skipped. The timer covers every slide's
    // export, and the size printed is that of the last slide.
    for (const QString& deck :
         {QDir(fixtures).filePath(QStringLiteral("deck-16x9.pptx")),
          QDir(corpus).filePath(QStringLiteral("pptx/tika-various2.pptx")),
          QDir(corpus).filePath(QStringLiteral("pptx/oxsdk-o12typical.pptx"))}) {
        if (!QFileInfo::exists(deck))
            continue;
        auto app = factory.create(kPresentationClassName);
        app->open(deck);
        const int n = app->slideCount();
        QElapsedTimer t;
        t.start();
        QSize size;
        for (qint16 i = 1; i <= n; ++i)
            size = app->exportSlide(i).size();
        std::printf(
            "render %s: %d slides at %dx%d, %.1f ms per slide (helper export + pipe + decode)\n",
            qPrintable(QFileInfo(deck).fileName()), n, size.width(), size.height(), ms(t) / n);
        app->quit();
    }
}

// Cycles 50 documents through the decks found: the two fixtures plus whichever corpus decks exist.
// With all seven present, documents 1 and 8 both use the first fixture.
void memory(const QString& fixtures, const QString& corpus) {
    std::printf("== memory\n");
    QStringList decks{QDir(fixtures).filePath(QStringLiteral("deck-16x9.pptx")),
                      QDir(fixtures).filePath(QStringLiteral("deck-4x3.odp"))};
    for (const char* f :
         {"pptx/tika-various2.pptx", "pptx/oxsdk-o12typical.pptx", "pptx/pypptx-shapes-mixed.pptx",
          "ppt/poi-41246-1.ppt", "odp/tika-odf13-16x9.odp"}) {
        const QString path = QDir(corpus).filePath(QString::fromLatin1(f));
        if (QFileInfo::exists(path))
            decks << path;
    }
    OfficeAppFactory factory(libreOffice());
    pid_t pid = -1;
    for (int doc = 1; doc <= 50; ++doc) {
        auto app = factory.create(kPresentationClassName);
        // The pid is taken from each new app, so each reading follows the helper that served that
        // document.
        pid = dynamic_cast<HelperPresentationApp&>(*app).helperPid();
        if (doc == 1)
            std::printf("helper RSS after start: %ld KiB\n", rssKb(pid));
        // A document that fails is reported and the loop goes on, so one bad deck does not end the
        // count of 50.
        try {
            app->open(decks[(doc - 1) % decks.size()]);
            app->exportSlide(1);
        } catch (const Failure& failure) {
            std::printf("document %d: %s\n", doc, qPrintable(failure.description()));
        }
        app->quit();
        // RSS is printed after documents 1, 10, 25 and 50, and is read after quit.
        if (doc == 1 || doc == 10 || doc == 25 || doc == 50) {
            std::printf("helper RSS after %d documents (open, render slide 1, close): %ld KiB\n",
                        doc, rssKb(pid));
        }
    }
}

// For each bench deck, converts it with soffice under its own temporary profile. It then renders
// slide 1 with the helper and compares the two when both exist and have the same size.
void fidelity(const QString& corpus) {
    std::printf("== fidelity: slide 1 against soffice --convert-to png\n");
    QTemporaryDir out;
    QTemporaryDir profile;
    OfficeAppFactory factory(libreOffice());
    for (const QString& path : bench::benchDecks(corpus)) {
        if (!QFileInfo::exists(path))
            continue;
        // The QByteArray is kept so the pointer f stays valid for the whole iteration.
        const QByteArray name = QDir(corpus).relativeFilePath(path).toLocal8Bit();
        const char* f = name.constData();
        QProcess soffice;
        soffice.start(QStringLiteral("soffice"),
                      {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("png"), QStringLiteral("--outdir"), out.path(), path});
        // If the PNG is not there when it is read, reference is null and the deck is reported as
        // having no reference picture.
        soffice.waitForFinished(180000);
        const QImage reference(
            QDir(out.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".png")));
        QImage mine;
        // The helper runs before the reference is checked, so its failures are reported even for
        // decks soffice could not convert.
        try {
            auto app = factory.create(kPresentationClassName);
            app->open(path);
            mine = app->exportSlide(1);
            app->quit();
        } catch (const Failure& failure) {
            std::printf("%-42s helper failed: %s\n", f, qPrintable(failure.description()));
            continue;
        }
        if (reference.isNull()) {
            std::printf("%-42s no reference picture\n", f);
            continue;
        }
        // PSNR needs equal sizes, so differing sizes print a dash instead.
        const bool same = reference.size() == mine.size();
        std::printf("%-42s helper %4dx%-4d soffice %4dx%-4d %s PSNR %s dB\n", f, mine.width(),
                    mine.height(), reference.width(), reference.height(),
                    same ? "same size," : "SIZE DIFFERS,",
                    same ? qPrintable(QString::number(psnr(mine, reference), 'f', 1)) : "-");
    }
}

// Opens every corpus file except .tsv and .md, in sorted path order so runs can be compared line
// by line, and renders slide 1 when there is one.
void sweep(const QString& corpus) {
    std::printf("== sweep: every corpus file (open deadline 120 s, render 60 s)\n");
    OfficeAppFactory factory(libreOffice(25));
    QStringList files;
    QDirIterator it(corpus, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.endsWith(QStringLiteral(".tsv")) && !f.endsWith(QStringLiteral(".md")))
            files << f;
    }
    files.sort();
    int opened = 0, failed = 0;
    for (const QString& f : files) {
        const QString name = QDir(corpus).relativeFilePath(f);
        QElapsedTimer t;
        t.start();
        try {
            auto app = factory.create(kPresentationClassName);
            app->open(f);
            // The timer started before create, so this open time includes getting the helper; the
            // total also adds the render and quit.
            const double openMs = ms(t);
            const int n = app->slideCount();
            QString first = QStringLiteral("-");
            if (n > 0) {
                const QImage image = app->exportSlide(1);
                first = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            }
            app->quit();
            ++opened;
            std::printf("OK     %-52s %5d slides  slide 1 %-9s open %6.0f ms  total %6.0f ms\n",
                        qPrintable(name), n, qPrintable(first), openMs, ms(t));
        } catch (const Failure& failure) {
            // The time printed on failure runs up to the point where the Failure was thrown.
            ++failed;
            std::printf("FAILED %-52s %6.0f ms  %s\n", qPrintable(name), ms(t),
                        qPrintable(failure.description()));
        }
    }
    std::printf("sweep: %d opened, %d failed\n", opened, failed);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after a flag, or the fallback when the flag is absent or is the last
    // argument: "--corpus" alone keeps bench::benchCorpus().
    auto value = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const QString source = QStringLiteral(DW_SOURCE_DIR);
    const QString fixtures =
        value(QStringLiteral("--fixtures"), source + QStringLiteral("/tests/fixtures"));
    const QString corpus = value(QStringLiteral("--corpus"), bench::benchCorpus());
    // Timings and memory always run, while fidelity and sweep can be skipped. A Failure escaping
    // any of them stops the rest and exits with 1.
    try {
        timings(fixtures, corpus);
        memory(fixtures, corpus);
        if (!args.contains(QStringLiteral("--skip-fidelity")))
            fidelity(corpus);
        if (!args.contains(QStringLiteral("--skip-sweep")))
            sweep(corpus);
    } catch (const Failure& failure) {
        std::printf("measurement stopped: %s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}
