// Where a run's time goes: inside the presentation application (helper start, open, render,
// close) versus in the engine around it (packing, stitching, JPEG encoding and writing).
//   dw_run_profile MODE DECK...      MODE: each | all
#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "helpers/OfficeAppFactory.h"
#include "job/ConversionJob.h"
#include "render/RenderScheduler.h"

namespace {

using Clock = std::chrono::steady_clock;

// Adds up wall time over many calls. Each call of operator() runs f and adds its elapsed time
// through a local guard, so calls of 0.3 s and 0.2 s leave seconds at 0.5.
struct Timer {
    double seconds = 0;
    template <typename F>
    auto operator()(F&& f) {
        const auto start = Clock::now();
        // The guard's destructor runs after f() has produced its value, even when f throws. This
        // lets the timing cover calls that return a value, where no statement could follow the
        // return.
        struct Add {
            Timer& t;
            Clock::time_point s;
            ~Add() { t.seconds += std::chrono::duration<double>(Clock::now() - s).count(); }
        } add{*this, start};
        return f();
    }
};

// Forwards every call to the wrapped application and charges its time to the shared timer. The
// exceptions are hasPresentation and defaultProperty, which are passed through without timing.
class TimedApp : public dw::PresentationApp {
  public:
    TimedApp(std::unique_ptr<dw::PresentationApp> inner, Timer& timer)
        : inner_(std::move(inner)), t_(timer) {}
    void setVisible(bool v) override {
        t_([&] { inner_->setVisible(v); });
    }
    void open(const QString& p) override {
        t_([&] { inner_->open(p); });
    }
    qint32 slideCount() override {
        return t_([&] { return inner_->slideCount(); });
    }
    QImage exportSlide(qint16 i) override {
        return t_([&] { return inner_->exportSlide(i); });
    }
    QSize slideSize(qint16 i) override {
        return t_([&] { return inner_->slideSize(i); });
    }
    bool hasPresentation() const override { return inner_->hasPresentation(); }
    void close() override {
        t_([&] { inner_->close(); });
    }
    void quit() override {
        t_([&] { inner_->quit(); });
    }
    QString defaultProperty() override { return inner_->defaultProperty(); }

  private:
    std::unique_ptr<dw::PresentationApp> inner_;
    Timer& t_;
};

// Wraps the real factory. The time to create an application (the helper's start) goes to the
// timer, and the created application is wrapped so its later calls are timed too. attach passes
// straight through, unwrapped and untimed.
class TimedApps : public dw::PresentationAppFactory {
  public:
    TimedApps(dw::PresentationAppFactory& inner, Timer& timer) : inner_(inner), t_(timer) {}
    std::unique_ptr<dw::PresentationApp> create(const QString& c) override {
        // Only inner_.create runs inside the timer. Building the TimedApp around its result is not
        // counted.
        return std::make_unique<TimedApp>(t_([&] { return inner_.create(c); }), t_);
    }
    std::unique_ptr<dw::PresentationApp> attach(const QString& c) override {
        return inner_.attach(c);
    }

  private:
    dw::PresentationAppFactory& inner_;
    Timer& t_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Needs the mode and at least one deck, otherwise the program exits with status 2.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: dw_run_profile each|all DECK...\n");
        return 2;
    }
    auto factory = dw::makePresentationAppFactory();
    Timer inApp;
    // factory and inApp are declared before timed and scheduler, so they are destroyed after them,
    // because timed keeps references to both.
    TimedApps timed(*factory, inApp);
    // One helper: what it spends is the time inside the application, the rest the engine's.
    dw::RenderScheduler scheduler(timed, dw::RenderSchedulerOptions{1});
    // The output folder and the images written into it are removed when main returns.
    QTemporaryDir out;
    dw::ConversionParams params;
    for (const QString& given : args.mid(1)) {
        // Each deck path is made absolute against the current directory. The other three JobFile
        // fields are left empty.
        params.files.push_back(dw::JobFile{QFileInfo(given).absoluteFilePath(), {}, {}, {}});
    }
    params.options.folder = out.path();
    // Any mode text other than "all", including a misspelling, selects one image per slide.
    params.options.mode = args[0] == QStringLiteral("all") ? dw::SaveMode::AllSlidesOneImage
                                                           : dw::SaveMode::EachSlide;
    // Each failure's description goes to stderr, and the figures are still printed afterwards.
    params.onFailure = [](int, const dw::StepFailure& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description));
    };
    dw::ConversionJob job(std::move(params), scheduler);

    const auto start = Clock::now();
    job.run();
    // total includes the time inside the application, so the engine's share is the rest. For
    // example, total 10 s with inApp 7.5 s prints 75% in the application and 2.5 s (25%) in the
    // engine.
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "%s, %lld decks: total %.2f s, in the presentation application %.2f s (%.0f%%), "
        "engine around it %.2f s (%.0f%%)\n",
        qPrintable(args[0]), static_cast<long long>(args.size() - 1), total, inApp.seconds,
        100 * inApp.seconds / total, total - inApp.seconds, 100 * (total - inApp.seconds) / total);
    return 0;
}
