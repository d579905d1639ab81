// dapplewick: the window.
#include <cstdio>
#include <memory>

#include <QApplication>

#include "app/MainWindow.h"
#include "app/QtDialogs.h"
#include "conversion/ApplicationChecks.h"
#include "conversion/ConversionRun.h"
#include "conversion/ProgramEnd.h"
#include "conversion/presentation/OfficeAppFactory.h"
#include "settings/SettingsStore.h"
#include "util/DesktopFolder.h"

int main(int argc, char** argv) {
    // Interrupted, the window leaves no helper, profile or half-written picture behind and
    // ends with 128 + the signal's number.
    dw::endProgramOnSignals();

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QApplication::setApplicationName(QStringLiteral("Dapplewick"));

    const QString programFolder = QCoreApplication::applicationDirPath();
    dw::SettingsStore settings;
    dw::QtDialogs dialogs(programFolder);
    std::unique_ptr<dw::PresentationAppFactory> apps = dw::makePresentationAppFactory();

    dw::MainWindow window(dw::MainWindowServices{
        settings,
        dialogs,
        programFolder,
        dw::getDesktopFolder,
        [&] { return dw::checkPowerPointInstalled(*apps, dialogs); },
        [] {
            // Closing the window ends the program at once, also in the middle of a run: every
            // helper, idle or lent to the run, is ended and a picture being written removed.
            std::fflush(nullptr);
            dw::endProgramNow(0);
        },
    });
    dialogs.setOwner(&window);
    dw::ConversionRun run(dialogs, *apps, window, window);
    window.setRunHandler([&] { run.startSaving(); });

    if (!window.startUp()) {
        return 1;
    }
    window.show();
    return QApplication::exec();
}
