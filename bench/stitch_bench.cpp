// Time and peak memory of the whole-presentation mode for N slide pictures of 1280x720,
// against an in-process application that hands out ready-made slide pictures, so what is
// measured is the engine: keeping the pictures, stitching and writing the JPG.
//   dw_stitch_bench N [down|right]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include "helpers/PresentationApp.h"
#include "job/ConversionJob.h"
#include "render/RenderScheduler.h"

namespace {

// Draws a 1280x720 RGB32 slide, 4 bytes per pixel, with a title bar, ten lines of text and a pie
// whose angle depends on n, so the pictures differ.
QImage slidePicture(int n) {
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, 1280, 100, QColor(31, 73, 125));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 36, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(60, 70, QStringLiteral("Slide %1: quarterly results").arg(n));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
    p.setPen(QColor(30, 30, 30));
    for (int i = 0; i < 10; ++i) {
        p.drawText(80, 170 + i * 50,
                   QStringLiteral("\u2022 Point %1 of slide %2, with a line of ordinary text")
                       .arg(i + 1)
                       .arg(n));
    }
    p.setBrush(QColor(192, 80, 77));
    // Angles are in sixteenths of a degree, and 7 * n % 300 is computed before 40 is added. For n
    // = 1 that gives 47°, or 752; for n = 50, 350 % 300 = 50 gives 90°.
    p.drawPie(900, 300, 300, 300, 0, 16 * (40 + 7 * n % 300));
    return image;
}

// An application whose open, close, show and quit do nothing. Slides are numbered from 1 into the
// prepared pictures.
class ReadyApp : public dw::PresentationApp {
  public:
    ReadyApp(const std::vector<QImage>& slides) : slides_(slides) {}
    void setVisible(bool) override {}
    void open(const QString&) override {}
    qint32 slideCount() override { return static_cast<qint32>(slides_.size()); }
    // Index 1 reads slides_[0]. copy() makes a detached image, so every export allocates its own
    // pixels and shows up in the measured memory.
    QImage exportSlide(qint16 index) override {
        return slides_[static_cast<size_t>(index - 1)].copy();
    }
    void close() override {}
    void quit() override {}
    QString defaultProperty() override { return QStringLiteral("bench"); }
    QSize slideSize(qint16 index) override {
        return slides_[static_cast<size_t>(index - 1)].size();
    }
    bool hasPresentation() const override { return true; }

  private:
    // Refers to main's vector, which is declared before the scheduler and so outlives every
    // ReadyApp.
    const std::vector<QImage>& slides_;
};

class ReadyApps : public dw::PresentationAppFactory {
  public:
    explicit ReadyApps(const std::vector<QImage>& slides) : slides_(slides) {}
    std::unique_ptr<dw::PresentationApp> create(const QString&) override {
        return std::make_unique<ReadyApp>(slides_);
    }
    // attach always returns null.
    std::unique_ptr<dw::PresentationApp> attach(const QString&) override { return nullptr; }

  private:
    const std::vector<QImage>& slides_;
};

// Reads a line such as "VmRSS:   12345 kB" from the process status file. stol skips the leading
// spaces and stops at " kB". If the key or the file is absent, the result is -1.
long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(std::string(key).size()));
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application is constructed, so the GUI application needed for
    // painting and fonts starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The default is 30 slides, and atoi turns unreadable text into 0.
    const int count = argc > 1 ? std::atoi(argv[1]) : 30;
    // Any direction other than "right" means down.
    const bool down = !(argc > 2 && std::string(argv[2]) == "right");

    // The application's own pictures: made before measuring, as the helper's would be.
    std::vector<QImage> slides;
    for (int n = 1; n <= count; ++n) {
        slides.push_back(slidePicture(n));
    }
    ReadyApps apps(slides);
    dw::RenderScheduler scheduler(apps, dw::RenderSchedulerOptions{1});
    QTemporaryDir out;
    dw::ConversionParams params;
    // The path need not exist, because ReadyApp::open ignores it.
    params.files = {dw::JobFile{QStringLiteral("/decks/bench.pptx"), {}, {}, {}}};
    params.options.folder = out.path();
    params.options.mode = dw::SaveMode::AllSlidesOneImage;
    params.topToBottom = down;
    int errors = 0;
    params.onFailure = [&](int, const dw::StepFailure& failure) {
        ++errors;
        std::fprintf(stderr, "%s\n", qPrintable(failure.description));
    };
    dw::ConversionJob job(std::move(params), scheduler);

    // Writing 5 to this Linux file resets the peak resident size (VmHWM) to the current size. The
    // peak read after the run then belongs to the run.
    std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from here
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    job.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = statusKb("VmHWM:");

    // The expected canvas at 4 bytes per pixel. For 30 slides to the right: 1280 × 30 × 720 × 4
    // bytes = 105.5 MiB; down gives nearly the same.
    const double canvasMb =
        4.0 * (down ? 1280.0 * (720.0 * count + 3) : 1280.0 * count * 720.0) / (1024 * 1024);
    // A ratio above 1 means the run held more than one canvas. For example, 211 MiB of growth
    // against 105.5 MiB prints 2.00.
    const double grewMb = static_cast<double>(peak - before) / 1024;
    std::printf(
        "slides %d  %s  time %.3f s  canvas %.1f MiB  peak growth %.1f MiB  ratio %.2f  errors "
        "%d\n",
        count, down ? "down" : "right", seconds, canvasMb, grewMb, grewMb / canvasMb, errors);
    // The exit status is 1 if any failure was reported.
    return errors == 0 ? 0 : 1;
}
