// savePictureAsJPG against a bare tjCompress2 on the same slide-like pictures. The writer adds
// the file (written beside its name and renamed into place) around the same encoder call.
// Beside them the PNG writer, and Qt's own PNG writer at its fastest level for comparison.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include "pictures/SaveAsJPG.h"
#include "pictures/SaveAsPNG.h"

namespace {

// Draws a synthetic slide whose layout scales with the height, so 1280x720 and 1920x1080 give the
// same picture at two sizes. At height 720 the title band is 102 pixels tall, the title font is 40
// points and the body font 18 points, and the eight bullets start at y 180 and step by 51.
QImage slidePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, width, height / 7, QColor(31, 73, 125));
    QFont title(QStringLiteral("DejaVu Sans"), height / 18, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(width / 20, height / 10, QStringLiteral("Quarterly results, third quarter"));
    QFont body(QStringLiteral("DejaVu Sans"), height / 40);
    p.setFont(body);
    p.setPen(QColor(30, 30, 30));
    for (int i = 0; i < 8; ++i) {
        p.drawText(
            width / 15, height / 4 + i * height / 14,
            QStringLiteral("\u2022 Item %1: revenue grew in every region we serve").arg(i + 1));
    }
    p.setBrush(QColor(192, 80, 77));
    // Angles are in sixteenths of a degree, so the wedge spans 250 degrees from the three o'clock
    // position, inside a square of side height / 3.
    p.drawPie(width * 2 / 3, height / 3, height / 3, height / 3, 0, 16 * 250);
    return image;
}

// Times the encoder alone. The picture is drawn once before the loop, and each iteration lets
// turbojpeg allocate the output (null buffer, zero size) and then frees it, so allocation is timed
// but no file is written.
void bareTjCompress(benchmark::State& state) {
    const QImage image =
        slidePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    tjhandle handle = tjInitCompress();
    for (auto _ : state) {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // TJPF_BGRX matches how Format_RGB32 lies in memory on a little-endian machine, and
        // bytesPerLine is passed as the pitch so padded rows are stepped over.
        tjCompress2(handle, image.constBits(), image.width(),
                    static_cast<int>(image.bytesPerLine()), image.height(), TJPF_BGRX, &buffer,
                    &size, TJSAMP_444, 85, TJFLAG_ACCURATEDCT);
        benchmark::DoNotOptimize(buffer);
        tjFree(buffer);
    }
    tjDestroy(handle);
}

// Each iteration writes over the same file in a temporary directory, which is removed when the
// function returns.
void savePictureAsJPG(benchmark::State& state) {
    const QImage image =
        slidePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slide.jpg"));
    for (auto _ : state) {
        dw::savePictureAsJPG(image, file, 85);
    }
}

void savePictureAsPNG(benchmark::State& state) {
    const QImage image =
        slidePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slide.png"));
    for (auto _ : state) {
        dw::savePictureAsPNG(image, file);
    }
    // The counter reports the size of the last file written; every iteration writes the same
    // picture.
    state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}

void qtPngWriter(benchmark::State& state) {
    const QImage image =
        slidePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slide.png"));
    for (auto _ : state) {
        // A new writer is made each iteration, so its setup is timed along with the write.
        QImageWriter writer(file, "png");
        writer.setQuality(80);  // Qt's scale: (100 - quality) * 9 / 91, so zlib level 1
        writer.write(image);
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}

// Size and fidelity of each chroma subsampling on the same slide, printed once.
void reportSubsampling() {
    // Runs once at 1280x720 with quality 85. It encodes with each subsampling, decodes back into
    // an RGB32 picture of the same size and compares every pixel.
    const QImage image = slidePicture(1280, 720);
    tjhandle enc = tjInitCompress();
    tjhandle dec = tjInitDecompress();
    for (int samp : {TJSAMP_444, TJSAMP_422, TJSAMP_420}) {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        tjCompress2(enc, image.constBits(), 1280, static_cast<int>(image.bytesPerLine()), 720,
                    TJPF_BGRX, &buffer, &size, samp, 85, TJFLAG_ACCURATEDCT);
        QImage back(1280, 720, QImage::Format_RGB32);
        tjDecompress2(dec, buffer, size, back.bits(), 1280, static_cast<int>(back.bytesPerLine()),
                      720, TJPF_BGRX, 0);
        double se = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                const QRgb a = image.pixel(x, y), b = back.pixel(x, y);
                for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                    se += d * d;
                }
            }
        }
        // The squared error is summed over three channels, so it is divided by 1280 × 720 × 3 =
        // 2,764,800 samples. An MSE of 6.5 prints a PSNR of about 40.0 dB, from 10 × log10(65025 /
        // 6.5).
        const double mse = se / (1280.0 * 720 * 3);
        std::printf("subsampling %s: %lu bytes, PSNR %.2f dB\n",
                    samp == TJSAMP_444   ? "4:4:4"
                    : samp == TJSAMP_422 ? "4:2:2"
                                         : "4:2:0",
                    size, 10 * std::log10(255.0 * 255.0 / mse));
        tjFree(buffer);
    }
    tjDestroy(enc);
    tjDestroy(dec);
}

}  // namespace

BENCHMARK(bareTjCompress)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(savePictureAsJPG)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(savePictureAsPNG)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(qtPngWriter)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The offscreen platform lets QGuiApplication, which QPainter's text drawing needs, start
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // This runs before the benchmark flags are parsed, so the subsampling figures appear once on
    // every run, whichever benchmarks the flags select.
    reportSubsampling();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
