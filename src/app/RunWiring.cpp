/*
 * Connects a window to a run in both directions, through handlers and signals.
 */
#include "app/RunWiring.h"

#include "app/MainWindow.h"
#include "app/run/ConversionRun.h"
#include "job/ConversionJob.h"

namespace dw {

void attachRun(MainWindow& window, ConversionRun& run) {
    // The lambdas hold references, so the run must outlive the window's use of these handlers.
    window.setRunHandlers([&run] { run.startSaving(); }, [&run] { run.stop(); });
    run.setFollowOnBoxes([&window] { return window.followOnBoxes(); });
    QObject::connect(&run, &ConversionRun::jobStarted, &window, &MainWindow::followJob);
    QObject::connect(&window, &MainWindow::choicesChanged, &run, &ConversionRun::optionsChanged);
    QObject::connect(&run, &ConversionRun::converting, &window, &MainWindow::showConverting);
}

}  // namespace dw
